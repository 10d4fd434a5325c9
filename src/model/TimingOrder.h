#pragma once

#include "platform/data/ManagedObject.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

// The key members are ordered by unless told otherwise.
struct ByTiming {
    template <class T>
    static std::uint64_t of(const T* member) {
        return member->timing();
    }
};

// The members of a to-many relationship in timing order (a stable sort: members with the same timing keep
// their insertion order), for classes whose objects answer timing(); or in the order of another key whose
// setter moves the link change count as the timing setters do.
//
// The order is stamped with the graph's link change count, which moves with every change of links and
// every life-cycle hook, and which the timing setters move too, but not with the other writes of values
// (frames, levels, stem heights: a transposition writes thousands, and views write the model while they
// are built). When the count has moved, the members and their timings are compared with those of the last
// sort first, and the order is kept when they are all the same: a stable sort of the same members in the
// same insertion order under the same timings gives the same order.
template <class T, class Key = ByTiming>
class TimingOrder {
public:
    // `members` answers the relationship's members; it is asked only when the stamp has moved.
    template <class Members>
    const std::vector<T*>& sorted(std::uint64_t stamp, Members&& members) const {
        if (stamp != stamp_) {
            const std::vector<platform::ManagedObject*>& now = members();
            if (!sameAsLastSort(now)) {
                sort(now);
            }
            stamp_ = stamp;
        }
        return sorted_;
    }

private:
    static T* member(platform::ManagedObject* object) {
        return platform::ManagedObject::ofDestinationClass<T>(object);
    }

    bool sameAsLastSort(const std::vector<platform::ManagedObject*>& members) const {
        if (seen_.empty()) {
            // The last sort found its members in order, and sorted_ is their insertion order: a stable sort
            // gives the same order again for the same members under timings still in order.
            if (members.size() != sorted_.size()) {
                return false;
            }
            std::uint64_t last = 0;
            for (std::size_t i = 0; i < members.size(); ++i) {
                T* typed = member(members[i]);
                if (typed != sorted_[i]) {
                    return false;
                }
                const std::uint64_t timing = Key::of(typed);
                if (i > 0 && timing < last) {
                    return false;
                }
                last = timing;
            }
            return true;
        }
        if (members.size() != seen_.size()) {
            return false;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i] != seen_[i].first || Key::of(member(members[i])) != seen_[i].second) {
                return false;
            }
        }
        return true;
    }

    void sort(const std::vector<platform::ManagedObject*>& members) const {
        sorted_.clear();
        sorted_.reserve(members.size());
        bool inOrder = true;
        std::uint64_t last = 0;
        for (platform::ManagedObject* object : members) {
            T* typed = member(object);
            const std::uint64_t timing = Key::of(typed);
            inOrder = inOrder && (sorted_.empty() || last <= timing);
            last = timing;
            sorted_.push_back(typed);
        }
        if (inOrder) {
            // Members mostly come in timing order: then the order itself is all that is kept.
            std::vector<std::pair<platform::ManagedObject*, std::uint64_t>>().swap(seen_);
            return;
        }
        seen_.clear();
        seen_.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            seen_.emplace_back(members[i], Key::of(sorted_[i]));
        }
        // The others take a stable sort by the timings just read, which stays n log n however many a hostile
        // file puts in one list.
        std::vector<std::size_t> order(seen_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return seen_[a].second < seen_[b].second; });
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted_[i] = member(seen_[order[i]].first);
        }
    }

    // The members (insertion order) and their timings as the last sort saw them, when they were out of order;
    // empty when they came in order (sorted_ is then their insertion order).
    mutable std::vector<std::pair<platform::ManagedObject*, std::uint64_t>> seen_;
    mutable std::vector<T*> sorted_;
    mutable std::uint64_t stamp_ = 0;
};
