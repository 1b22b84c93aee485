// Game time, frame time and the fixed step, advanced by the Scene's frame loop and read by components.
#pragma once

namespace oob {

struct Time {
    static constexpr double kFixedStep = 0.02;
    static constexpr int kMaxFixedStepsPerFrame = 5;
    static constexpr double kMaxFrameTime = 0.1;

    double gameTime = 0;       // seconds of scaled time since the scene started
    double realTime = 0;       // seconds of unscaled frame time since the scene started
    double deltaTime = 0;      // scaled length of this frame; the fixed step while in a fixed step
    double realDeltaTime = 0;  // unscaled length of this frame
    double timeScale = 1;
    long frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace oob
