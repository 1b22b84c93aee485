// The player's money balance, kept in the store under "PlayerMoney" and changed only through here.
#pragma once

#include "platform/core/Event.h"

#include <cstdint>

namespace oob {

class MoneyManager {
public:
    static constexpr const char* KEY = "PlayerMoney";

    static int GetMoney();
    // Saturates at the 32-bit limits rather than wrapping round to a negative balance. Both are
    // changes made in the store, so two games on one data dir keep each other's coins.
    static void AddMoney(int value);
    // False, and nothing changes, when the balance would go negative.
    static bool SpendMoney(int value);

    static Event<> onMoneyChanged;

private:
    static bool Change(std::int64_t delta);
};

}  // namespace oob
