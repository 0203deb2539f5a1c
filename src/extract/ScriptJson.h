#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fotomanta {

// The JSON of a page's scripts, keys in the order written. Only the finders in this folder see it.
using ScriptJson = nlohmann::ordered_json;

// Where the object or array literal that begins at `from` (on its `{` or `[`) ends: just behind
// its closing bracket. String literals in any quote, their escapes and comments are passed over;
// npos when it does not close, or nests deeper than a page's data does.
std::size_t ScriptValueEnd(std::u16string_view text, std::size_t from);

// The JSON of the literal text[from, end): the literal itself when it is JSON but for its bare keys,
// numbers as keys and single-quoted strings; else the JSON members it holds, each as {key: value}
// where the key stands before it, found by descending into what is not JSON. Only this one
// literal is parsed, and of it only the values under `keys` are kept, with the objects and arrays
// that lead to them (all of it when `keys` is empty).
std::vector<ScriptJson> ReadScriptJson(std::u16string_view text, std::size_t from, std::size_t end,
                                       std::span<const std::string_view> keys = {});

// Where the value assigned to `name` (`name = …`, the first time) begins, after white space;
// npos when the page assigns nothing to it.
std::size_t AssignedValue(std::u16string_view text, std::u16string_view name);

// Calls `visit` with each value in `json` (at any depth, in document order) that an object names
// `key`.
template <typename Visit>
void ForEachNamed(const ScriptJson& json, std::string_view key, Visit&& visit) {
    if (json.is_object()) {
        for (const auto& [name, value] : json.items()) {
            if (name == key)
                visit(value);
            ForEachNamed(value, key, visit);
        }
    } else if (json.is_array()) {
        for (const ScriptJson& value : json)
            ForEachNamed(value, key, visit);
    }
}

// The first string in `json` that an object names `key` and that is not empty; empty when none.
std::u16string FirstNamedText(const std::vector<ScriptJson>& json, std::string_view key);

// `value` as text: a string as it is, a number in decimal; empty for anything else.
std::u16string JsonText(const ScriptJson& value);

}  // namespace fotomanta
