#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

namespace ostrel {

namespace detail {
template <class List>
bool isInBounds(const List& list, std::int64_t index) {
    return index >= 0 && static_cast<std::uint64_t>(index) < list.size();
}
}  // namespace detail

// A subscript of a list that answers absent outside its bounds instead of failing.
// Reading gives the element or absent; writing a value replaces the element; writing
// absent removes it (the rest move down); outside the bounds a write does nothing.
template <class List>
class SafeIndexReference {
  public:
    using Element = typename List::value_type;

    SafeIndexReference(List& list, std::int64_t index) : list_(list), index_(index) {}

    std::optional<Element> get() const {
        if (!detail::isInBounds(list_, index_)) return std::nullopt;
        return *std::next(list_.begin(), index_);
    }
    operator std::optional<Element>() const { return get(); }  // NOLINT: reads like a subscript

    SafeIndexReference& operator=(std::optional<Element> element) {
        if (!detail::isInBounds(list_, index_)) return *this;
        auto position = std::next(list_.begin(), index_);
        if (element) {
            *position = std::move(*element);
        } else {
            list_.erase(position);
        }
        return *this;
    }

    // Read, change, write back: the change sees what a read gives and its result is written.
    template <class Change>
    void modify(Change&& change) {
        std::optional<Element> element = get();
        std::forward<Change>(change)(element);
        *this = std::move(element);
    }

  private:
    List& list_;
    std::int64_t index_;
};

template <class List>
SafeIndexReference<List> safeIndex(List& list, std::int64_t index) {
    return SafeIndexReference<List>(list, index);
}

template <class List>
std::optional<typename List::value_type> safeIndex(const List& list, std::int64_t index) {
    if (!detail::isInBounds(list, index)) return std::nullopt;
    return *std::next(list.begin(), index);
}

}  // namespace ostrel
