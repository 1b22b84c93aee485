// An authored sound: a WAV or Ogg Vorbis file under content/, read once and shared by every source
// that plays it.
#pragma once

#include "platform/audio/AudioSystem.h"

#include <memory>
#include <string>

namespace oob {

class AudioClip {
public:
    AudioClip(std::string path, ClipId id, double length)
        : _path(std::move(path)), _id(id), _length(length) {}

    // Reads the file through the current audio system; null with `error` naming the file when it is bad.
    static std::shared_ptr<AudioClip> Load(const std::string& displayPath, const std::filesystem::path& file,
                                           std::string& error);

    const std::string& Path() const { return _path; }
    ClipId Id() const { return _id; }
    double LengthSeconds() const { return _length; }

private:
    std::string _path;
    ClipId _id;
    double _length;
};

}  // namespace oob
