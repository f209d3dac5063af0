#include "TimedRounds.h"

#include "Process.h"
#include "TimeCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace bench {

namespace {

// Seconds per run of each (shape, contender) at the sizes done so far, to
// skip a size whose run would take longer than the budget: a cost that
// grows faster than the object count shows at the smaller sizes first.
std::map<std::pair<Shape, Contender>, std::map<std::size_t, double>> timesSoFar;

std::optional<std::string> overBudget(CaseKey const &key, double budget)
{
    auto const found = timesSoFar.find({key.shape, key.contender});
    if (found == timesSoFar.end() || found->second.empty())
        return std::nullopt;
    auto const &points = found->second;
    auto last = std::prev(points.end());
    if (last->first >= key.count)
        return std::nullopt;
    double exponent = 1;
    if (points.size() >= 2) {
        auto const previous = std::prev(last);
        if (previous->second > 0 && last->second > 0)
            exponent = std::log(last->second / previous->second)
                / std::log(static_cast<double>(last->first) / static_cast<double>(previous->first));
        exponent = std::clamp(exponent, 1.0, 3.0);
    }
    double const predicted =
        last->second * std::pow(static_cast<double>(key.count) / static_cast<double>(last->first), exponent);
    if (predicted <= budget)
        return std::nullopt;
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s, %s, %zu objects: predicted %.0f s per run from %.3g s at %zu objects (time grows as "
                  "N^%.1f), over the budget of %g s (--budget)",
                  contenderLabel(key.contender), shapeName(key.shape), key.count, predicted, last->second, last->first,
                  exponent, budget);
    return std::string(text);
}

} // namespace

void timeAll(Results &results, Options const &options, CaseSettings const &settings)
{
    std::optional<std::regex> filter;
    if (!options.filter.empty())
        filter.emplace(options.filter, std::regex::extended);
    for (Shape const shape : allShapes) {
        for (std::size_t const count : chosenSizes(options)) {
            std::vector<CaseKey> keys;
            for (Contender const contender : allContenders) {
                CaseKey const key{shape, count, contender};
                std::string const name = caseName(key);
                if (filter && !std::regex_search(name, *filter))
                    continue;
                if (std::string const missing = contenderMissing(contender); !missing.empty()) {
                    results[key].skipped = missing;
                    continue;
                }
                if (auto const skip = overBudget(key, options.budget)) {
                    results[key].skipped = *skip;
                    std::cout << name << ": skipped: " << *skip << "\n" << std::flush;
                    continue;
                }
                keys.push_back(key);
            }
            std::map<Contender, std::vector<RoundResult>> rounds;
            for (int round = 0; round < options.rounds; ++round) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    CaseKey const key = keys[(k + static_cast<std::size_t>(round)) % keys.size()];
                    std::string const name = caseName(key);
                    auto const done = rounds.find(key.contender);
                    if (round > 0 && (done == rounds.end() || done->second.size() < static_cast<std::size_t>(round)))
                        continue; // failed or skipped in an earlier round
                    std::vector<std::string> args =
                        childArguments(options, settings.printTarget, "--time-case=" + caseArgument(key));
                    args.insert(args.end(), options.benchmarkFlags.begin(), options.benchmarkFlags.end());
                    ChildResult const child = runSelf(args);
                    TimedCase timed;
                    if (!child.succeeded || !parseTimeResult(child.output, timed)) {
                        results[key].skipped = "the child process timing " + name + " failed";
                        std::cout << name << ": FAILED\n" << child.output << std::flush;
                        continue;
                    }
                    if (!timed.measured) {
                        results[key].skipped = timed.skipped;
                        std::cout << name << ": skipped: " << timed.skipped << "\n" << std::flush;
                        continue;
                    }
                    results.setDocumentBytes(shape, count, timed.documentBytes);
                    timesSoFar[{shape, key.contender}][count] = timed.secondsPerRun;
                    RoundResult const &r = timed.round;
                    char line[256];
                    std::snprintf(line, sizeof line,
                                  "%-36s round %d  fresh %10.3f ms  repeated %10.3f ms  cv %5.1f%%  %d × %lld runs",
                                  name.c_str(), round + 1, r.fresh.endToEnd, r.repeated.endToEnd, r.cv * 100,
                                  r.repetitions, r.iterations);
                    std::cout << line;
                    if (isLibrary(key.contender))
                        std::printf("  (repeated: build %.3f, print %.3f, to file %.3f, destroy %.3f)",
                                    r.repeated.build, r.repeated.print, r.repeated.file, r.repeated.destroy);
                    std::cout << std::endl;
                    rounds[key.contender].push_back(r);
                }
            }
            for (auto &[contender, measured] : rounds) {
                if (measured.size() != static_cast<std::size_t>(options.rounds))
                    continue;
                CaseResult &result = results[{shape, count, contender}];
                result.measured = true;
                result.skipped.clear();
                result.rounds = std::move(measured);
            }
        }
    }
}

} // namespace bench
