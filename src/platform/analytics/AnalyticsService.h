// The analytics and advertising service the game sets up once at start-up. Ours is local:
// it sends nothing and keeps no identifiers; set-up writes one log line so runs show it happened.
#pragma once

namespace oob {

class AnalyticsService {
public:
    static void Initialize();
    static int InitializeCount();  // how often set-up ran in this process
};

}  // namespace oob
