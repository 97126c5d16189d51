#pragma once

#include <algorithm>

// The median of the runs of one side of a benchmark (a std::vector or a QList of numbers).
template <typename Container> typename Container::value_type Median(Container values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
