/*
 * Drives UIManager through its four states and checks what a change does and in which order. The
 * fixture builds four panels and a manager in one scene, and each panel's show and hide events
 * write a line to a shared journal together with the state the manager reports at that moment.
 * Each test runs one frame before it changes the state, then reads the order from the journal or
 * the outcome from which panel objects are active.
 */
#include "game/UIManager.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oob {
namespace {

using State = UIManager::State;

struct Fixture {
    Scene scene;
    std::vector<std::string> journal;
    Panel* panels[4] = {};
    UIManager* manager = nullptr;

    Fixture() {
        const char* names[] = {"start", "process", "win", "fail"};
        Scene::Build build(scene);
        for (int i = 0; i < 4; ++i) {
            auto& object = scene.CreateObject(names[i]);
            object.AddComponent<OpacityGroup>();
            panels[i] = &object.AddComponent<Panel>();
            panels[i]->_hideOnStart = i != 0;
            // The handlers copy the name, but they also hold this, so the fixture must stay where
            // it was built.
            std::string name = names[i];
            panels[i]->onPanelShow.Add([this, name] { journal.push_back("show " + name + " in " + Current()); });
            panels[i]->onPanelHide.Add([this, name] { journal.push_back("hide " + name + " in " + Current()); });
        }
        manager = &scene.CreateObject("ui").AddComponent<UIManager>();
        manager->_startPanel = panels[0];
        manager->_processPanel = panels[1];
        manager->_winPanel = panels[2];
        manager->_failPanel = panels[3];
    }
    std::string Current() const { return ToString(manager->CurentState()); }
};

TEST(UIManager, ChangeShowsNewHidesOldRaisesThenStoresAndHandlersReadTheOldState) {
    Fixture f;
    f.scene.Frame(1.0 / 60);
    EXPECT_EQ(&UIManager::Default(), f.manager);
    f.manager->OnStateChanged.Add([&](State from, State to) {
        f.journal.push_back(std::string("changed ") + ToString(from) + "->" + ToString(to) + " in " + f.Current());
    });
    f.manager->SetCurentState(State::Process);
    // The new state is stored last: all three lines still end in Start, though the call leaves
    // Process behind.
    EXPECT_EQ(f.journal, (std::vector<std::string>{"show process in Start", "hide start in Start",
                                                   "changed Start->Process in Start"}));
    EXPECT_EQ(f.manager->CurentState(), State::Process);
}

TEST(UIManager, WritingTheCurrentStateChangesNothing) {
    Fixture f;
    f.scene.Frame(1.0 / 60);
    int raised = 0;
    f.manager->OnStateChanged.Add([&](State, State) { ++raised; });
    f.manager->SetCurentState(State::Start);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(f.journal.empty());
    f.manager->SetCurentState(State::Fail);
    f.manager->SetCurentState(State::Fail);
    EXPECT_EQ(raised, 1);
}

TEST(UIManager, FullLoopLeavesOnlyTheCurrentPanelOn) {
    Fixture f;
    f.scene.Frame(1.0 / 60);
    const State path[] = {State::Process, State::Win, State::Start, State::Process, State::Fail, State::Start};
    for (State s : path) {
        f.manager->SetCurentState(s);
        // 30 frames are 0.5 s, time for the old panel to finish hiding and go inactive.
        for (int i = 0; i < 30; ++i) f.scene.Frame(1.0 / 60);
        for (int p = 0; p < 4; ++p) {
            // Panel index and State value must match: 0 Start, 1 Process, 2 Win, 3 Fail.
            EXPECT_EQ(f.panels[p]->Object().ActiveSelf(), p == static_cast<int>(s)) << ToString(s) << " panel " << p;
        }
    }
}

}  // namespace
}  // namespace oob
