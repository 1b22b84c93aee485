// --watch: the level being played built again from the content as it is on disk now. Game calls it
// between frames once its FileWatcher has reported saved files. The checks come first, the ones
// --check makes of those files and of the scene and levels they feed, so a bad save changes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Scene.h"

namespace oob {

struct ReloadRequest {
    std::string sceneFile;             // the scene the game runs, relative to the content root
    std::vector<std::string> changed;  // files saved, relative to the content root
    bool everything = false;           // events were lost: check every file
};

// Empty on success: a fresh loader has replaced content (and is Current), the scene's data assets are
// read again and initialised, the current entry of the level list is built again from its template
// and the game state is back at Start. On errors nothing has changed.
ContentErrors ReloadLevel(Scene& scene, std::unique_ptr<Content>& content, const TypeRegistry& registry,
                          const ReloadRequest& request);

}  // namespace oob
