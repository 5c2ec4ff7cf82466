/*
 * Keeps reference counts in a map keyed by the raw id, and collects faults as strings. Each
 * operation's call counter decides when a planned status fires.
 */
#include "forms/Bookkeeping.h"

namespace forms {

void ReferenceLedger::release(ObjectId id, std::string_view name)
{
    const auto found = m_counts.find(id.value);
    // A missing entry and a zero count both mean not held, so a count never goes below zero.
    if (found == m_counts.end() || found->second <= 0) {
        m_problems.push_back(std::string(name) + ": released without a reference held");
        return;
    }
    --found->second;
}

int ReferenceLedger::count(ObjectId id) const
{
    const auto found = m_counts.find(id.value);
    return found == m_counts.end() ? 0 : found->second;
}

int ReferenceLedger::total() const
{
    int held = 0;
    for (const auto& [id, count] : m_counts)
        held += count;
    return held;
}

std::vector<std::string> ReferenceLedger::problems(const Runtime& namer) const
{
    std::vector<std::string> all;
    for (const auto& [id, count] : m_counts)
        if (count > 0)
            all.push_back(namer.describe(ObjectId { id }) + ": " + std::to_string(count)
                + (count == 1 ? " reference" : " references") + " still held");
    all.insert(all.end(), m_problems.begin(), m_problems.end());
    return all;
}

void PlannedFailures::failNth(Operation operation, int n, Status status)
{
    // n counts from the calls made so far: after 3 calls, failNth(op, 2, s) plans call 5.
    m_planned[operation][m_calls[operation] + n] = status;
}

std::optional<Status> PlannedFailures::next(Operation operation)
{
    // The pre-increment numbers calls from 1, matching the offset used in failNth.
    const int call = ++m_calls[operation];
    auto& planned = m_planned[operation];
    if (const auto found = planned.find(call); found != planned.end())
        return found->second;
    return std::nullopt;
}

} // namespace forms
