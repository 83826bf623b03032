// The coin wallet: the one door to the player's coins. It reads the balance, credits and spends, and
// tells whoever listens (the menu's coin display) each time the balance changes, a purchase or reward
// whose save failed and was undone included.
#pragma once

#include <functional>

namespace game::wallet {

/// The saved balance.
int balance();
/// Read-add-write of the balance; no limit but the 32-bit one, where it stops instead of wrapping.
void credit(int amount);
/// True and the balance less `price` when it covers the price; false and nothing written otherwise.
bool spend(int price);
/// A new game's balance: written only when the save holds none yet.
void open(int coins);

enum class Purchase {
    Bought,   ///< the coins taken and the item given, saved together
    Short,    ///< the balance is below the price: nothing written
    NotSaved, ///< the save failed: the store holds the coins and the item as before
};
/// Spends `price` and runs `give` (the writes that hand the item over) in one save, so both land or
/// neither does; the listeners hear the balance the store ends with.
Purchase buy(int price, const std::function<void()>& give);

/// Hears the new balance after every change.
using Listener = std::function<void(int balance)>;

/// Keeps a listener hearing for as long as it lives.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    friend Subscription subscribe(Listener listener);
    explicit Subscription(int id) : m_id(id) {}
    int m_id = 0;
};

/// From now on `listener` hears every change of the balance, until the subscription ends.
Subscription subscribe(Listener listener);

} // namespace game::wallet
