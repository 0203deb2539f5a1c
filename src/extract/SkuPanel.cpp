#include "extract/SkuPanel.h"

#include <optional>
#include <string>

#include "common/AsciiCase.h"
#include "extract/ClassNames.h"
#include "extract/GalleryAddress.h"
#include "extract/HtmlEntities.h"
#include "extract/HtmlTagReader.h"
#include "extract/PlainText.h"
#include "extract/ScriptKeyedValues.h"
#include "extract/ShopItemData.h"
#include "extract/UnitSearch.h"

namespace fotomanta {
namespace {

// An element being read: its name, and how many elements of that name are open in it; closed
// when none is.
class OpenElement {
public:
    // Starts at `tag`, a start tag.
    void Open(const HtmlTag& tag) {
        m_name = tag.name;
        m_depth = tag.selfClosing ? 0 : 1;
    }
    bool IsOpen() const noexcept { return m_depth > 0; }
    // Counts `tag` in; true when it closes the element.
    bool Closes(const HtmlTag& tag) {
        if (!IsOpen() || !EqualsIgnoringAsciiCase(tag.name, m_name) || tag.selfClosing)
            return false;
        if (!tag.closing) {
            ++m_depth;
            return false;
        }
        return --m_depth == 0;
    }

private:
    std::u16string_view m_name;
    std::size_t m_depth = 0;
};

std::u16string TitleOf(const HtmlTag& tag) {
    const auto title = tag.Attribute(u"title");
    return title ? PlainText(*title) : std::u16string();
}

bool IsOption(const HtmlTag& tag) {
    return tag.Attribute(u"data-vid") &&
           (HasClassStem(tag, u"valueItem") || HasClassStem(tag, u"valueItemBig"));
}

// The picture of an option's img: its lazy source first, full size; nothing when it names none.
std::optional<std::u16string> PictureOf(const HtmlTag& img, std::u16string_view pageScheme) {
    for (const std::u16string_view name : {u"data-src", u"src"}) {
        const auto value = img.Attribute(name);
        if (!value || value->empty())
            continue;
        if (auto address = GalleryAddress(DecodeHtmlEntities(*value), pageScheme))
            return address;
    }
    return std::nullopt;
}

// The option being read.
struct PanelOption {
    OpenElement element;
    std::u16string name;
    std::optional<std::u16string> picture;
};

}  // namespace

std::vector<ItemOption> ReadSkuPanelOptions(std::u16string_view pageText, std::u16string_view pageScheme) {
    std::vector<ItemOption> options;
    // Reading every tag costs more than looking for the name the panel needs, on any page.
    if (FindWord(pageText, u"skuItem--", 0) == std::u16string_view::npos)
        return options;
    HtmlTagReader reader(pageText);
    HtmlTag tag;
    OpenElement group;
    OpenElement label;
    std::u16string groupName;
    PanelOption option;
    const auto finishOption = [&] {
        if (option.picture)
            options.push_back({groupName, std::move(option.name), std::move(*option.picture)});
        option = PanelOption();
    };
    while (reader.Next(tag)) {
        if (!group.IsOpen()) {
            if (!tag.closing && tag.Is(u"div") && HasClassStem(tag, u"skuItem")) {
                group.Open(tag);
                groupName.clear();
            }
            continue;
        }
        // The tags of an option or of the label are theirs alone: the group counts what is outside them.
        if (option.element.IsOpen()) {
            if (!tag.closing && IsOption(tag)) {
                finishOption();  // an option left open ends where the next begins
                option.element.Open(tag);
            } else if (option.element.Closes(tag)) {
                finishOption();
            } else if (!tag.closing && !option.picture && tag.Is(u"img")) {
                option.picture = PictureOf(tag, pageScheme);
            } else if (!tag.closing && option.name.empty() && tag.Is(u"span") &&
                       HasClassStem(tag, u"valueItemText")) {
                option.name = TitleOf(tag);
            }
            continue;
        }
        if (label.IsOpen()) {
            label.Closes(tag);
            if (groupName.empty() && !tag.closing && tag.Is(u"span"))
                groupName = TitleOf(tag);
            continue;
        }
        if (!tag.closing && HasClassStem(tag, u"ItemLabel"))
            label.Open(tag);
        else if (!tag.closing && IsOption(tag))
            option.element.Open(tag);
        else
            group.Closes(tag);
    }
    finishOption();
    return options;
}

std::vector<ItemOption> ReadSkuBaseOptions(std::u16string_view pageText, std::u16string_view pageScheme) {
    constexpr std::string_view kKeys[] = {"props"};
    ScriptJson groups = ScriptJson::array();
    ForEachKeyedValue(pageText, u"skuBase", [&](ScriptLiteralReader& value) {
        value.SkipSpace();
        const std::size_t from = value.Position();
        if (from >= pageText.size() || pageText[from] != u'{')
            return false;
        for (const ScriptJson& piece :
             ReadScriptJson(pageText, from, ScriptValueEnd(pageText, from), kKeys)) {
            ForEachNamed(piece, "props", [&](const ScriptJson& props) {
                if (!groups.empty() || !props.is_array())
                    return;
                for (const ScriptJson& each : props) {
                    const auto marked = each.is_object() ? each.find("hasImage") : each.end();
                    if (marked != each.end() && (*marked == "true" || *marked == true))
                        groups.push_back(each);
                }
            });
        }
        return !groups.empty();
    });
    if (groups.empty())
        return {};
    return NamedOptions({ScriptJson{{"props", std::move(groups)}}},
                        {"props", "name", "values", "name", "image"}, pageScheme, nullptr);
}

}  // namespace fotomanta
