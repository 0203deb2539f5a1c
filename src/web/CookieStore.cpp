#include "web/CookieStore.h"

namespace fotomanta {

// Placeholder until the cookie rules are built: takes nothing, sends nothing.
void CookieStore::TakeFromAnswer(const std::vector<std::string>&, const std::vector<std::string>&,
                                 const CookieOrigin&, Clock::time_point) {}

std::string CookieStore::CookieList(const CookieOrigin&, Clock::time_point) { return {}; }

}  // namespace fotomanta
