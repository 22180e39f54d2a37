// A sequence kept with a gap at the place of its last change.
//
// The undo history keeps an entry for every line of the document and
// changes them where the document changed: with a plain vector, a line put
// in near the start of a large document moves the entries of every line
// after it, each time. With the gap at the place of the last change, a run
// of changes at one place (one Enter after another) moves only the entries
// between the old place and the new one; reading an entry costs one
// comparison more.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class GapVector {
public:
    size_t size() const
    {
        return data_.size() - gap_;
    }
    bool empty() const
    {
        return size() == 0;
    }
    T& operator[](size_t i)
    {
        return data_[i < start_ ? i : i + gap_];
    }
    const T& operator[](size_t i) const
    {
        return data_[i < start_ ? i : i + gap_];
    }
    void clear()
    {
        data_.clear();
        start_ = gap_ = 0;
    }
    // Entries it can hold, with the gap, before its storage is made anew.
    size_t capacity() const
    {
        return data_.capacity();
    }
    void reserve(size_t n)
    {
        data_.reserve(n);
    }
    void push_back(const T& value)
    {
        if (gap_ != 0)
            close_gap();
        data_.push_back(value);
        start_ = data_.size();
    }
    // The `count` entries from `at` give way to `added` entries of `value`.
    void replace(size_t at, size_t count, size_t added, const T& value)
    {
        move_gap(at);
        gap_ += count;  // the entries right after the gap join it
        if (gap_ < added)
            widen(added - gap_ + size() / 8 + 16);
        std::fill(data_.begin() + static_cast<long>(start_), data_.begin() + static_cast<long>(start_ + added), value);
        start_ += added;
        gap_ -= added;
    }
    bool operator==(const GapVector& other) const
    {
        if (size() != other.size())
            return false;
        for (size_t i = 0; i < size(); i++)
            if (!((*this)[i] == other[i]))
                return false;
        return true;
    }

private:
    // The gap starts at entry `at`.
    void move_gap(size_t at)
    {
        if (at < start_)
            std::move_backward(data_.begin() + static_cast<long>(at), data_.begin() + static_cast<long>(start_),
                               data_.begin() + static_cast<long>(start_ + gap_));
        else if (at > start_)
            std::move(data_.begin() + static_cast<long>(start_ + gap_), data_.begin() + static_cast<long>(at + gap_),
                      data_.begin() + static_cast<long>(start_));
        start_ = at;
    }
    // The gap grows by `more` entries.
    void widen(size_t more)
    {
        const size_t after = data_.size() - start_ - gap_;
        data_.resize(data_.size() + more);
        std::move_backward(data_.end() - static_cast<long>(more + after), data_.end() - static_cast<long>(more),
                           data_.end());
        gap_ += more;
    }
    void close_gap()
    {
        move_gap(size());
        data_.resize(size());
        gap_ = 0;
    }

    std::vector<T> data_;
    size_t start_ = 0;  // where the gap starts
    size_t gap_ = 0;    // how many entries it spans
};
