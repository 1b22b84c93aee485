#include "ui/MoneyManager.h"

#include "platform/core/Trace.h"
#include "platform/store/Store.h"

#include <algorithm>

namespace oob {

Event<> MoneyManager::onMoneyChanged;

// A damaged store's negative balance counts as none, like its level values.
int MoneyManager::GetMoney() { return std::max(0, Store::Current().GetInt(KEY)); }

// A change, not a new balance: another game on the same data dir may have changed it since we read it.
bool MoneyManager::Change(std::int64_t delta) {
    if (!oob::Store::Current().AddInt(KEY, delta, 0)) return false;
    Trace::Emit("money", {{"balance", GetMoney()}});
    onMoneyChanged.Raise();
    return true;
}

void MoneyManager::AddMoney(int value) { Change(value); }

bool MoneyManager::SpendMoney(int value) { return Change(-std::int64_t{value}); }

}  // namespace oob
