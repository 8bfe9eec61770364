#pragma once
// A view of a recording's two sample lists, whether held as a Pressure1 or as a data file was read
// (where a null list counts as an empty one). Measuring and exporting take pairs of samples: a
// list longer than the other is cut to the shorter one's length.

#include <algorithm>
#include <span>

#include "storage/data_file.h"
#include "storage/recording.h"

namespace footstation {

struct RecordingSamples {
    std::span<const WeighingScaleCapture> left;   // zuoList
    std::span<const WeighingScaleCapture> right;  // youList

    RecordingSamples() = default;
    RecordingSamples(const Pressure1& recording) : left(recording.zuoList), right(recording.youList) {}
    RecordingSamples(const RecordingRead& read) {
        if (read.zuoList) left = *read.zuoList;
        if (read.youList) right = *read.youList;
    }

    std::size_t Pairs() const { return std::min(left.size(), right.size()); }
};

}  // namespace footstation
