/*
 * Delegates to the static AnalyticsService and keeps no state here.
 */
#include "game/Analytics.h"

#include "platform/analytics/AnalyticsService.h"

namespace oob {

void Analytics::OnFirstEnabled() { AnalyticsService::Initialize(); }

}  // namespace oob
