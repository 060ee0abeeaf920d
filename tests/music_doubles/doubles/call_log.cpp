/*
 * Keeps one list of call texts, built on first use and shared by all users.
 */
#include "doubles/call_log.h"

#include <utility>

namespace doubles {

std::vector<std::string>& CallLog()
{
    static std::vector<std::string> calls;
    return calls;
}

void Record(std::string call)
{
    CallLog().push_back(std::move(call));
}

} // namespace doubles
