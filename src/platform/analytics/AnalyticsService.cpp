/*
 * Keeps the set-up count in a plain process-wide integer, so calls must not overlap on different
 * threads.
 */
#include "platform/analytics/AnalyticsService.h"

#include "platform/core/Log.h"

namespace oob {
namespace {
int count = 0;
}

void AnalyticsService::Initialize() {
    ++count;
    Log::Write("analytics: local service ready (no network, no identifiers)");
}

int AnalyticsService::InitializeCount() { return count; }

}  // namespace oob
