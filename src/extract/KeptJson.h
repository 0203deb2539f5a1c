#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "extract/ScriptJson.h"

namespace fotomanta {

// Parses the JSON text `json` keeping only what is asked for: the values that an object names by
// one of `keys`, whole, and the objects and arrays on the way to them (empty ones dropped). All of
// it when `keys` is empty. Nothing when `json` is no JSON.
std::optional<ScriptJson> ParseKeptJson(const std::string& json, std::span<const std::string_view> keys);

}  // namespace fotomanta
