#ifndef MORVANIK_DICTIONARY_SEGMENT_LIST_H
#define MORVANIK_DICTIONARY_SEGMENT_LIST_H

#include <stddef.h>
#include <stdint.h>

#include <memory>

/* Where a variable's bytes lie in a case. A numeric variable or a string of up to 255
   bytes has one segment; a very long string one per segment, in order, its bytes
   filling each segment's width before the next. */
struct StringSegment {
    int32_t first_unit;   /* 0-based index of the segment's first 8-byte unit in a case */
    int32_t units;        /* 8-byte units of the segment */
    int32_t width;        /* bytes of the segment that hold the value (0 for a number) */
};

/*
 * A variable's segments. Nearly every variable has one, held in place: a list of its
 * own on the heap for each of a wide file's thousands of variables was an allocation
 * and a free apiece. Only a very long string's segments go to the heap.
 */
class SegmentList {
public:
    SegmentList() : count_(0), capacity_(1), one_() {}
    SegmentList(const SegmentList &other) : count_(0), capacity_(1), one_() { *this = other; }
    SegmentList(SegmentList &&other) noexcept : count_(0), capacity_(1), one_() { *this = std::move(other); }

    SegmentList &operator=(const SegmentList &other)
    {
        if (this == &other)
            return *this;
        count_ = 0;
        Reserve(other.count_);
        for (size_t i = 0; i < other.count_; i++)
            data()[i] = other.data()[i];
        count_ = other.count_;
        return *this;
    }

    SegmentList &operator=(SegmentList &&other) noexcept
    {
        if (this == &other)
            return *this;
        more_ = std::move(other.more_);
        one_ = other.one_;
        count_ = other.count_;
        capacity_ = other.capacity_;
        other.count_ = 0;
        other.capacity_ = 1;
        return *this;
    }

    void push_back(const StringSegment &segment)
    {
        StringSegment copy = segment;   /* it may lie in the room that Reserve replaces */
        if (count_ == capacity_)
            Reserve(capacity_ * 2);
        data()[count_++] = copy;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    StringSegment &operator[](size_t i) { return data()[i]; }
    const StringSegment &operator[](size_t i) const { return data()[i]; }
    StringSegment *begin() { return data(); }
    StringSegment *end() { return data() + count_; }
    const StringSegment *begin() const { return data(); }
    const StringSegment *end() const { return data() + count_; }

private:
    StringSegment *data() { return more_ ? more_.get() : &one_; }
    const StringSegment *data() const { return more_ ? more_.get() : &one_; }

    /* Room for at least wanted segments, those held kept. */
    void Reserve(size_t wanted)
    {
        if (wanted <= capacity_)
            return;
        std::unique_ptr<StringSegment[]> room(new StringSegment[wanted]);
        for (size_t i = 0; i < count_; i++)
            room[i] = data()[i];
        more_ = std::move(room);
        capacity_ = wanted;
    }

    size_t count_;
    size_t capacity_;
    StringSegment one_;
    std::unique_ptr<StringSegment[]> more_;
};

#endif
