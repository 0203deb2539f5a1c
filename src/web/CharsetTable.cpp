#include "web/CharsetTable.h"

#include <array>

#include "common/AsciiCase.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

struct CharsetEntry {
    std::string_view name;
    unsigned codePage;
};

// IANA charset names and their registered aliases, each with the Windows code page that decodes
// it. Deliberately absent, so that they decode as ISO-8859-1: GB18030, and GBK's aliases CP936,
// MS936 and windows-936. EUC-JP takes 20932, the EUC-JP code page that MultiByteToWideChar itself
// supplies (51932 is MLang's); EUC-KR takes 949, the Unified Hangul superset that pages labelled
// EUC-KR are written in.
constexpr std::array kCharsets{
    // US-ASCII
    CharsetEntry{"US-ASCII", 20127},
    CharsetEntry{"iso-ir-6", 20127},
    CharsetEntry{"ANSI_X3.4-1968", 20127},
    CharsetEntry{"ANSI_X3.4-1986", 20127},
    CharsetEntry{"ISO_646.irv:1991", 20127},
    CharsetEntry{"ISO646-US", 20127},
    CharsetEntry{"us", 20127},
    CharsetEntry{"IBM367", 20127},
    CharsetEntry{"cp367", 20127},
    CharsetEntry{"csASCII", 20127},

    // ISO-8859 family
    CharsetEntry{"ISO-8859-1", 28591},
    CharsetEntry{"ISO_8859-1:1987", 28591},
    CharsetEntry{"iso-ir-100", 28591},
    CharsetEntry{"ISO_8859-1", 28591},
    CharsetEntry{"latin1", 28591},
    CharsetEntry{"l1", 28591},
    CharsetEntry{"IBM819", 28591},
    CharsetEntry{"CP819", 28591},
    CharsetEntry{"csISOLatin1", 28591},

    CharsetEntry{"ISO-8859-2", 28592},
    CharsetEntry{"ISO_8859-2:1987", 28592},
    CharsetEntry{"iso-ir-101", 28592},
    CharsetEntry{"ISO_8859-2", 28592},
    CharsetEntry{"latin2", 28592},
    CharsetEntry{"l2", 28592},
    CharsetEntry{"csISOLatin2", 28592},

    CharsetEntry{"ISO-8859-3", 28593},
    CharsetEntry{"ISO_8859-3:1988", 28593},
    CharsetEntry{"iso-ir-109", 28593},
    CharsetEntry{"ISO_8859-3", 28593},
    CharsetEntry{"latin3", 28593},
    CharsetEntry{"l3", 28593},
    CharsetEntry{"csISOLatin3", 28593},

    CharsetEntry{"ISO-8859-4", 28594},
    CharsetEntry{"ISO_8859-4:1988", 28594},
    CharsetEntry{"iso-ir-110", 28594},
    CharsetEntry{"ISO_8859-4", 28594},
    CharsetEntry{"latin4", 28594},
    CharsetEntry{"l4", 28594},
    CharsetEntry{"csISOLatin4", 28594},

    CharsetEntry{"ISO-8859-5", 28595},
    CharsetEntry{"ISO_8859-5:1988", 28595},
    CharsetEntry{"iso-ir-144", 28595},
    CharsetEntry{"ISO_8859-5", 28595},
    CharsetEntry{"cyrillic", 28595},
    CharsetEntry{"csISOLatinCyrillic", 28595},

    CharsetEntry{"ISO-8859-6", 28596},
    CharsetEntry{"ISO_8859-6:1987", 28596},
    CharsetEntry{"iso-ir-127", 28596},
    CharsetEntry{"ISO_8859-6", 28596},
    CharsetEntry{"ECMA-114", 28596},
    CharsetEntry{"ASMO-708", 28596},
    CharsetEntry{"arabic", 28596},
    CharsetEntry{"csISOLatinArabic", 28596},

    CharsetEntry{"ISO-8859-7", 28597},
    CharsetEntry{"ISO_8859-7:1987", 28597},
    CharsetEntry{"iso-ir-126", 28597},
    CharsetEntry{"ISO_8859-7", 28597},
    CharsetEntry{"ELOT_928", 28597},
    CharsetEntry{"ECMA-118", 28597},
    CharsetEntry{"greek", 28597},
    CharsetEntry{"greek8", 28597},
    CharsetEntry{"csISOLatinGreek", 28597},

    CharsetEntry{"ISO-8859-8", 28598},
    CharsetEntry{"ISO_8859-8:1988", 28598},
    CharsetEntry{"iso-ir-138", 28598},
    CharsetEntry{"ISO_8859-8", 28598},
    CharsetEntry{"hebrew", 28598},
    CharsetEntry{"csISOLatinHebrew", 28598},
    CharsetEntry{"ISO-8859-8-I", 38598},
    CharsetEntry{"ISO_8859-8-I", 38598},
    CharsetEntry{"csISO88598I", 38598},

    CharsetEntry{"ISO-8859-9", 28599},
    CharsetEntry{"ISO_8859-9:1989", 28599},
    CharsetEntry{"iso-ir-148", 28599},
    CharsetEntry{"ISO_8859-9", 28599},
    CharsetEntry{"latin5", 28599},
    CharsetEntry{"l5", 28599},
    CharsetEntry{"csISOLatin5", 28599},

    CharsetEntry{"ISO-8859-10", 28600},
    CharsetEntry{"iso-ir-157", 28600},
    CharsetEntry{"l6", 28600},
    CharsetEntry{"ISO_8859-10:1992", 28600},
    CharsetEntry{"csISOLatin6", 28600},
    CharsetEntry{"latin6", 28600},

    CharsetEntry{"ISO-8859-13", 28603},
    CharsetEntry{"csISO885913", 28603},

    CharsetEntry{"ISO-8859-14", 28604},
    CharsetEntry{"iso-ir-199", 28604},
    CharsetEntry{"ISO_8859-14:1998", 28604},
    CharsetEntry{"ISO_8859-14", 28604},
    CharsetEntry{"latin8", 28604},
    CharsetEntry{"iso-celtic", 28604},
    CharsetEntry{"l8", 28604},
    CharsetEntry{"csISO885914", 28604},

    CharsetEntry{"ISO-8859-15", 28605},
    CharsetEntry{"ISO_8859-15", 28605},
    CharsetEntry{"Latin-9", 28605},
    CharsetEntry{"csISO885915", 28605},

    CharsetEntry{"ISO-8859-16", 28606},
    CharsetEntry{"iso-ir-226", 28606},
    CharsetEntry{"ISO_8859-16:2001", 28606},
    CharsetEntry{"ISO_8859-16", 28606},
    CharsetEntry{"latin10", 28606},
    CharsetEntry{"l10", 28606},
    CharsetEntry{"csISO885916", 28606},

    // Windows code pages
    CharsetEntry{"windows-1250", 1250},
    CharsetEntry{"cswindows1250", 1250},
    CharsetEntry{"windows-1251", 1251},
    CharsetEntry{"cswindows1251", 1251},
    CharsetEntry{"windows-1252", 1252},
    CharsetEntry{"cswindows1252", 1252},
    CharsetEntry{"windows-1253", 1253},
    CharsetEntry{"cswindows1253", 1253},
    CharsetEntry{"windows-1254", 1254},
    CharsetEntry{"cswindows1254", 1254},
    CharsetEntry{"windows-1255", 1255},
    CharsetEntry{"cswindows1255", 1255},
    CharsetEntry{"windows-1256", 1256},
    CharsetEntry{"cswindows1256", 1256},
    CharsetEntry{"windows-1257", 1257},
    CharsetEntry{"cswindows1257", 1257},
    CharsetEntry{"windows-1258", 1258},
    CharsetEntry{"cswindows1258", 1258},
    CharsetEntry{"windows-874", 874},
    CharsetEntry{"cswindows874", 874},
    CharsetEntry{"TIS-620", 874},
    CharsetEntry{"csTIS620", 874},
    CharsetEntry{"ISO-8859-11", 874},

    // DOS code pages
    CharsetEntry{"IBM437", 437},
    CharsetEntry{"cp437", 437},
    CharsetEntry{"437", 437},
    CharsetEntry{"csPC8CodePage437", 437},
    CharsetEntry{"IBM775", 775},
    CharsetEntry{"cp775", 775},
    CharsetEntry{"csPC775Baltic", 775},
    CharsetEntry{"IBM850", 850},
    CharsetEntry{"cp850", 850},
    CharsetEntry{"850", 850},
    CharsetEntry{"csPC850Multilingual", 850},
    CharsetEntry{"IBM852", 852},
    CharsetEntry{"cp852", 852},
    CharsetEntry{"852", 852},
    CharsetEntry{"csPCp852", 852},
    CharsetEntry{"IBM855", 855},
    CharsetEntry{"cp855", 855},
    CharsetEntry{"855", 855},
    CharsetEntry{"csIBM855", 855},
    CharsetEntry{"IBM857", 857},
    CharsetEntry{"cp857", 857},
    CharsetEntry{"857", 857},
    CharsetEntry{"csIBM857", 857},
    CharsetEntry{"IBM00858", 858},
    CharsetEntry{"CCSID00858", 858},
    CharsetEntry{"CP00858", 858},
    CharsetEntry{"PC-Multilingual-850+euro", 858},
    CharsetEntry{"csIBM00858", 858},
    CharsetEntry{"IBM860", 860},
    CharsetEntry{"cp860", 860},
    CharsetEntry{"860", 860},
    CharsetEntry{"csIBM860", 860},
    CharsetEntry{"IBM861", 861},
    CharsetEntry{"cp861", 861},
    CharsetEntry{"861", 861},
    CharsetEntry{"cp-is", 861},
    CharsetEntry{"csIBM861", 861},
    CharsetEntry{"IBM862", 862},
    CharsetEntry{"cp862", 862},
    CharsetEntry{"862", 862},
    CharsetEntry{"csPC862LatinHebrew", 862},
    CharsetEntry{"IBM863", 863},
    CharsetEntry{"cp863", 863},
    CharsetEntry{"863", 863},
    CharsetEntry{"csIBM863", 863},
    CharsetEntry{"IBM864", 864},
    CharsetEntry{"cp864", 864},
    CharsetEntry{"csIBM864", 864},
    CharsetEntry{"IBM865", 865},
    CharsetEntry{"cp865", 865},
    CharsetEntry{"865", 865},
    CharsetEntry{"csIBM865", 865},
    CharsetEntry{"IBM866", 866},
    CharsetEntry{"cp866", 866},
    CharsetEntry{"866", 866},
    CharsetEntry{"csIBM866", 866},
    CharsetEntry{"IBM869", 869},
    CharsetEntry{"cp869", 869},
    CharsetEntry{"869", 869},
    CharsetEntry{"cp-gr", 869},
    CharsetEntry{"csIBM869", 869},

    // Cyrillic and Macintosh
    CharsetEntry{"KOI8-R", 20866},
    CharsetEntry{"csKOI8R", 20866},
    CharsetEntry{"KOI8-U", 21866},
    CharsetEntry{"csKOI8U", 21866},
    CharsetEntry{"macintosh", 10000},
    CharsetEntry{"mac", 10000},
    CharsetEntry{"csMacintosh", 10000},

    // Chinese
    CharsetEntry{"GBK", 936},
    CharsetEntry{"csGBK", 936},
    CharsetEntry{"GB2312", 936},
    CharsetEntry{"csGB2312", 936},
    CharsetEntry{"GB_2312-80", 936},
    CharsetEntry{"iso-ir-58", 936},
    CharsetEntry{"chinese", 936},
    CharsetEntry{"csISO58GB231280", 936},
    CharsetEntry{"HZ-GB-2312", 52936},
    CharsetEntry{"Big5", 950},
    CharsetEntry{"csBig5", 950},

    // Japanese
    CharsetEntry{"Shift_JIS", 932},
    CharsetEntry{"MS_Kanji", 932},
    CharsetEntry{"csShiftJIS", 932},
    CharsetEntry{"Windows-31J", 932},
    CharsetEntry{"csWindows31J", 932},
    CharsetEntry{"EUC-JP", 20932},
    CharsetEntry{"Extended_UNIX_Code_Packed_Format_for_Japanese", 20932},
    CharsetEntry{"csEUCPkdFmtJapanese", 20932},
    CharsetEntry{"ISO-2022-JP", 50220},
    CharsetEntry{"csISO2022JP", 50220},

    // Korean
    CharsetEntry{"EUC-KR", 949},
    CharsetEntry{"csEUCKR", 949},
    CharsetEntry{"KS_C_5601-1987", 949},
    CharsetEntry{"iso-ir-149", 949},
    CharsetEntry{"KS_C_5601-1989", 949},
    CharsetEntry{"KSC_5601", 949},
    CharsetEntry{"korean", 949},
    CharsetEntry{"csKSC56011987", 949},
    CharsetEntry{"ISO-2022-KR", 50225},
    CharsetEntry{"csISO2022KR", 50225},

    // Unicode
    CharsetEntry{"UTF-8", 65001},
    CharsetEntry{"csUTF8", 65001},
    CharsetEntry{"UTF-7", 65000},
    CharsetEntry{"csUTF7", 65000},
    CharsetEntry{"UTF-16LE", 1200},
    CharsetEntry{"csUTF16LE", 1200},
    CharsetEntry{"UTF-16BE", 1201},
    CharsetEntry{"csUTF16BE", 1201},
    CharsetEntry{"UTF-16", 1200},
    CharsetEntry{"csUTF16", 1200},
    CharsetEntry{"UTF-32LE", 12000},
    CharsetEntry{"csUTF32LE", 12000},
    CharsetEntry{"UTF-32BE", 12001},
    CharsetEntry{"csUTF32BE", 12001},
    CharsetEntry{"UTF-32", 12000},
    CharsetEntry{"csUTF32", 12000},
};

}  // namespace

std::optional<unsigned> CodePageForCharset(std::string_view charset) {
    for (const CharsetEntry& entry : kCharsets) {
        if (EqualsIgnoringAsciiCase(entry.name, charset))
            return entry.codePage;
    }
    return std::nullopt;
}

}  // namespace fotomanta
