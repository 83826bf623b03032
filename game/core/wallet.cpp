// The wallet's reads and writes of the saved coins, and its listeners.
#include "game/core/wallet.h"

#include "game/core/save_keys.h"
#include "game/core/saved_state.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace game::wallet {
namespace {

struct Entry {
    int id;
    Listener listener;
};

std::vector<Entry>& listeners() {
    static std::vector<Entry> all;
    return all;
}

void announce() {
    const int coins = balance();
    // A copy, so a listener may subscribe, or end its own subscription, while it hears.
    const std::vector<Entry> hearing = listeners();
    for (const Entry& entry : hearing)
        entry.listener(coins);
}

void write(int coins) {
    // A group that cannot be saved puts the old balance back; the listeners hear that too.
    prefs().setAfterUndo(&announce);
    prefs().setInt(keys::kCoins, coins);
    announce();
}

} // namespace

int balance() {
    return prefs().getInt(keys::kCoins);
}

void credit(int amount) {
    // Saves hold 32-bit coins: a huge balance stops at the largest one rather than wrapping round.
    const long long sum = static_cast<long long>(balance()) + amount;
    write(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

bool spend(int price) {
    const int coins = balance();
    if (coins < price) return false;
    write(coins - price);
    return true;
}

void open(int coins) {
    if (!prefs().hasKey(keys::kCoins)) write(coins);
}

Purchase buy(int price, const std::function<void()>& give) {
    auto saving = prefs().group();
    if (!spend(price)) return Purchase::Short;
    give();
    return saving.commit() ? Purchase::Bought : Purchase::NotSaved;
}

Subscription subscribe(Listener listener) {
    static int lastId = 0;
    listeners().push_back({++lastId, std::move(listener)});
    return Subscription(lastId);
}

Subscription::~Subscription() {
    if (m_id == 0) return;
    auto& all = listeners();
    all.erase(std::remove_if(all.begin(), all.end(), [this](const Entry& e) { return e.id == m_id; }),
              all.end());
}

Subscription::Subscription(Subscription&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Subscription old(std::move(*this));
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

} // namespace game::wallet
