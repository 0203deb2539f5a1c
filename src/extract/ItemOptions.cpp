#include "extract/ItemOptions.h"

#include <optional>
#include <string>

#include "common/AsciiCase.h"
#include "extract/GalleryAddress.h"
#include "extract/GalleryText.h"
#include "extract/HtmlEntities.h"
#include "extract/PlainText.h"

namespace fotomanta {
namespace {

std::u16string_view TrimCss(std::u16string_view text) {
    while (!text.empty() && (IsHtmlSpace(text.front()) || text.front() == u'"' || text.front() == u'\''))
        text.remove_prefix(1);
    while (!text.empty() && (IsHtmlSpace(text.back()) || text.back() == u'"' || text.back() == u'\''))
        text.remove_suffix(1);
    return text;
}

// The text of an element that is being read: the text between its tags, gathered as they pass.
class TextGatherer {
public:
    // Starts gathering, inside `depth` elements of the gathered element's name.
    void Begin(std::size_t depth = 0) {
        m_active = true;
        m_depth = depth;
        m_text.clear();
    }
    bool Active() const noexcept { return m_active; }
    // Adds the text between two tags while gathering.
    void Add(std::u16string_view piece) {
        if (m_active)
            m_text.append(piece);
    }
    // Ends the gathering and gives the text as a reader sees it.
    std::u16string End() {
        m_active = false;
        return PlainText(m_text);
    }
    // How many elements of the gathered element's name are open.
    std::size_t& Depth() noexcept { return m_depth; }

private:
    bool m_active = false;
    std::size_t m_depth = 0;
    std::u16string m_text;
};

// One option as it is read: the first picture and the first span inside its `li`.
struct OptionBeingRead {
    std::optional<std::u16string> address;
    std::optional<std::u16string> name;
};

// Reads the options of one list, appending those with a picture to `options`.
void ReadOptionList(std::u16string_view text, const ElementSpan& list, std::u16string_view pageScheme,
                    std::vector<ItemOption>& options) {
    HtmlTagReader reader(text.substr(0, list.end), list.content);
    HtmlTag tag;
    std::u16string group;
    TextGatherer groupText;
    TextGatherer nameText;
    std::optional<OptionBeingRead> option;
    const auto finishOption = [&] {
        if (option && nameText.Active())
            option->name = nameText.End();  // a span left open ends with its option
        if (option && option->address)
            options.push_back({group, option->name.value_or(std::u16string()), std::move(*option->address)});
        option.reset();
        nameText = TextGatherer();
    };
    std::size_t textFrom = reader.Position();
    while (reader.Next(tag)) {
        const std::u16string_view piece = text.substr(textFrom, reader.TagStart() - textFrom);
        textFrom = reader.Position();
        groupText.Add(piece);
        nameText.Add(piece);
        // A dt ends at its end tag or where the next part of the list begins.
        if (groupText.Active() && (tag.Is(u"dt") || tag.Is(u"dd") || tag.Is(u"li")))
            group = groupText.End();
        if (tag.Is(u"li") || tag.Is(u"ul") || tag.Is(u"dd") || tag.Is(u"dt")) {
            if (option && (tag.Is(u"li") || tag.closing))
                finishOption();
        }
        if (tag.closing) {
            if (nameText.Active() && tag.Is(u"span") && --nameText.Depth() == 0)
                option->name = nameText.End();
            continue;
        }
        if (tag.Is(u"dt") && !option) {
            groupText.Begin();
            continue;
        }
        if (tag.Is(u"li") && tag.Attribute(u"data-value"))
            option.emplace();
        if (!option)
            continue;
        if (!option->address) {
            if (const auto style = tag.Attribute(u"style")) {
                const std::u16string decoded = DecodeHtmlEntities(*style);
                if (auto address = GalleryAddress(BackgroundPicture(decoded), pageScheme))
                    option->address = std::move(*address);
            }
        }
        if (tag.Is(u"span") && !tag.selfClosing) {
            if (nameText.Active())
                ++nameText.Depth();
            else if (!option->name)
                nameText.Begin(1);
        }
    }
    finishOption();
}

}  // namespace

std::u16string_view BackgroundPicture(std::u16string_view style) {
    std::size_t pos = 0;
    while (pos < style.size()) {
        std::size_t end = style.find(u';', pos);
        if (end == std::u16string_view::npos)
            end = style.size();
        const std::u16string_view declaration = style.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t colon = declaration.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        const std::u16string_view property = TrimCss(declaration.substr(0, colon));
        if (!EqualsIgnoringAsciiCase(property, u"background") &&
            !EqualsIgnoringAsciiCase(property, u"background-image"))
            continue;
        const std::u16string_view value = declaration.substr(colon + 1);
        for (std::size_t at = 0; at + 4 <= value.size(); ++at) {
            if (!EqualsIgnoringAsciiCase(value.substr(at, 4), u"url("))
                continue;
            const std::size_t close = value.find(u')', at + 4);
            if (close == std::u16string_view::npos)
                return {};
            return TrimCss(value.substr(at + 4, close - at - 4));
        }
    }
    return {};
}

std::vector<ItemOption> ReadListedOptions(std::u16string_view pageText, const std::vector<ElementSpan>& lists,
                                          std::u16string_view pageScheme) {
    std::vector<ItemOption> options;
    for (const ElementSpan& list : lists)
        ReadOptionList(pageText, list, pageScheme, options);
    return options;
}

}  // namespace fotomanta
