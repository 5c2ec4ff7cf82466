#pragma once

// What every implementation of the forms runtime keeps the same way: the
// count of references to each object it handed out, with what went wrong in
// them, and the failures a test asks it to return.

#include "forms/Forms.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class ReferenceLedger {
public:
    // One more reference to the object.
    void take(ObjectId id) { ++m_counts[id.value]; }
    // One reference less. A release of an object nobody holds is a fault of
    // the caller; it is recorded under the object's name and changes nothing.
    void release(ObjectId id, std::string_view name);
    // A reference that could not be taken, described by the runtime.
    void refuse(std::string problem) { m_problems.push_back(std::move(problem)); }

    [[nodiscard]] int count(ObjectId id) const;
    [[nodiscard]] bool held(ObjectId id) const { return count(id) > 0; }
    // References taken and not yet released, over every object.
    [[nodiscard]] int total() const;
    // Every reference still held ("Form1: 1 reference still held") followed
    // by every release or reference refused so far. At program end a correct
    // program leaves it empty.
    [[nodiscard]] std::vector<std::string> problems(const Runtime& namer) const;

private:
    std::map<std::uint32_t, int> m_counts;
    std::vector<std::string> m_problems;
};

// Failures a test plans for the runtime's operations: the nth call of an
// operation from now on returns the planned status instead of doing its work.
class PlannedFailures {
public:
    void failNth(Operation, int n, Status);
    // Counts one call of the operation; the planned status, if there is one.
    [[nodiscard]] std::optional<Status> next(Operation);

private:
    std::map<Operation, int> m_calls;
    std::map<Operation, std::map<int, Status>> m_planned;
};

} // namespace forms
