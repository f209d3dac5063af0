/*
 * Looks up a run's results and condenses them to medians. Lookups return pointers into the map
 * that Results owns, or null for an unknown key, and the medians over rounds and ratios all end in
 * the free function median.
 */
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

double Results::ratio(CaseKey const &key, CaseKey const &reference, Which which, What what) const
{
    CaseResult const *a = find(key);
    CaseResult const *b = find(reference);
    // Rounds are paired by index below, so unequal counts give no ratio.
    if (a == nullptr || b == nullptr || !a->measured || !b->measured || a->rounds.size() != b->rounds.size())
        return -1;
    std::vector<double> ratios;
    for (std::size_t r = 0; r < a->rounds.size(); ++r) {
        double const base = b->rounds[r].*which.*what;
        if (base <= 0)
            return -1;
        ratios.push_back(a->rounds[r].*which.*what / base);
    }
    // Median of the quotients, not quotient of the medians: 2, 9, 4 over 1, 3, 4 gives 2, 3, 1 and
    // so 2, not 4/3.
    return ratios.empty() ? -1 : bench::median(ratios);
}

double CaseResult::median(Which which, What what) const
{
    std::vector<double> values;
    for (RoundResult const &r : rounds)
        values.push_back(r.*which.*what);
    return bench::median(values);
}

double CaseResult::medianCv() const
{
    std::vector<double> values;
    for (RoundResult const &r : rounds)
        values.push_back(r.cv);
    return bench::median(values);
}

// Taken by value, so sorting leaves the caller's order alone.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t const n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
