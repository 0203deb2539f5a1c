#include "extract/KeptJson.h"

#include <algorithm>
#include <vector>

namespace fotomanta {
namespace {

// Builds the kept values from the parser's events. Only the innermost open container takes
// values, so the pointers to the open ones stay valid.
class KeptJsonBuilder : public nlohmann::json_sax<ScriptJson> {
public:
    explicit KeptJsonBuilder(std::span<const std::string_view> keys) : m_keys(keys) {}

    ScriptJson Take() { return std::move(m_root); }

    bool null() override { return Value(nullptr); }
    bool boolean(bool value) override { return Value(value); }
    bool number_integer(number_integer_t value) override { return Value(value); }
    bool number_unsigned(number_unsigned_t value) override { return Value(value); }
    bool number_float(number_float_t value, const string_t&) override { return Value(value); }
    bool string(string_t& value) override { return Value(std::move(value)); }
    bool binary(binary_t&) override { return true; }

    bool key(string_t& value) override {
        m_keyKept = m_open.back().kept || m_keys.empty() ||
                    std::ranges::find(m_keys, std::string_view(value)) != m_keys.end();
        m_key = std::move(value);
        return true;
    }
    bool start_object(std::size_t) override { return Open(ScriptJson::object()); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(ScriptJson::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct OpenContainer {
        ScriptJson* container;
        // Its key in the object that holds it.
        string_t key;
        // Inside a value that is asked for: everything is kept.
        bool kept;
    };

    // Where a value goes in the innermost container: nowhere when it is not kept.
    ScriptJson* Place(ScriptJson value, bool structured) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        ScriptJson& container = *m_open.back().container;
        if (container.is_object()) {
            if (!structured && !m_keyKept)
                return nullptr;
            return &(container[m_key] = std::move(value));
        }
        if (!structured && !m_open.back().kept)
            return nullptr;
        container.push_back(std::move(value));
        return &container.back();
    }

    template <typename T>
    bool Value(T&& value) {
        Place(ScriptJson(std::forward<T>(value)), false);
        return true;
    }

    bool Open(ScriptJson empty) {
        const bool inObject = !m_open.empty() && m_open.back().container->is_object();
        const bool kept = m_open.empty() ? m_keys.empty() : (inObject ? m_keyKept : m_open.back().kept);
        m_open.push_back({Place(std::move(empty), true), inObject ? m_key : string_t(), kept});
        return true;
    }

    bool Close() {
        const OpenContainer closed = std::move(m_open.back());
        m_open.pop_back();
        // A container that holds nothing kept goes again, so that what is kept stays small.
        if (!closed.kept && closed.container->empty() && !m_open.empty()) {
            ScriptJson& parent = *m_open.back().container;
            if (parent.is_object())
                parent.erase(closed.key);
            else
                parent.erase(parent.size() - 1);
        }
        return true;
    }

    std::span<const std::string_view> m_keys;
    ScriptJson m_root;
    std::vector<OpenContainer> m_open;
    string_t m_key;
    bool m_keyKept = false;
};

}  // namespace

std::optional<ScriptJson> ParseKeptJson(const std::string& json, std::span<const std::string_view> keys) {
    KeptJsonBuilder builder(keys);
    if (!ScriptJson::sax_parse(json, &builder))
        return std::nullopt;
    return builder.Take();
}

}  // namespace fotomanta
