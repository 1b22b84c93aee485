/*
 * Holds no copy of the balance: reads go to the store, and both ways of changing it end in Store,
 * which clamps, writes and notifies.
 */
#include "ui/MoneyManager.h"

#include "platform/core/Trace.h"
#include "platform/store/Store.h"

#include <algorithm>
#include <limits>

namespace oob {

Event<> MoneyManager::onMoneyChanged;

// A damaged store's negative balance counts as none, like its level values.
int MoneyManager::GetMoney() { return std::max(0, Store::Current().GetInt(KEY)); }

void MoneyManager::Store(std::int64_t balance) {
    const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        balance, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    oob::Store::Current().SetInt(KEY, clamped);
    Trace::Emit("money", {{"balance", GetMoney()}});
    // Raised after the write, so a listener that calls GetMoney sees the new balance.
    onMoneyChanged.Raise();
}

// Widened before adding: 2147483647 + 1 becomes 2147483648, which Store clamps back to 2147483647.
void MoneyManager::AddMoney(int value) { Store(std::int64_t{value} + GetMoney()); }

bool MoneyManager::SpendMoney(int value) {
    const std::int64_t rest = std::int64_t{GetMoney()} - value;
    if (rest < 0) return false;
    Store(rest);
    return true;
}

}  // namespace oob
