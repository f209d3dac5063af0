#include "Results.h"

#include <algorithm>

namespace bench {

CaseResult const *Results::find(CaseKey const &key) const
{
    auto const found = m_cases.find(key);
    return found == m_cases.end() ? nullptr : &found->second;
}

std::size_t Results::documentBytes(Shape shape, std::size_t count) const
{
    auto const found = m_bytes.find({shape, count});
    return found == m_bytes.end() ? 0 : found->second;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t const n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
