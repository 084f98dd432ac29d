// SPDX-License-Identifier: GPL-3.0-or-later
//
// refdata-gen OUTPUT_DIR
//
// Writes the number-location reference tables that a new database is created with:
//   citytable.tsv  one row per run of 7-digit mobile prefixes sharing province, city, area code
//                  and carrier (na, nb inclusive)
//   area_code.tsv  one row per fixed-line area code (with its leading 0)
// The locations come from the phone-number metadata and the offline geocoder installed on this
// machine (Chinese descriptions such as "江苏省常州市"), the carriers from the operators' public
// allocation of the mobile number segments. The output is committed; this tool is only run again
// when the installed metadata is newer.
//
// It stops with a non-zero status when a located mobile prefix cannot be given an area code or a
// carrier, so that newer metadata with new cities or segments is noticed instead of shipped with
// holes.

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

// The 31 province-level divisions of the mainland, in the short form the tables store.
const std::vector<std::string> kProvinces = {
    "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江",
    "安徽", "福建", "江西", "山东", "河南",   "湖北", "湖南", "广东",   "广西", "海南", "重庆",
    "四川", "贵州", "云南", "西藏", "陕西",   "甘肃", "青海", "宁夏",   "新疆"};

// What may follow a province's short name in a description; longest first.
const std::vector<std::string> kProvinceSuffixes = {"维吾尔自治区", "壮族自治区", "回族自治区",
                                                    "自治区",       "省",         "市"};

// Ethnic names that make up the long form of an autonomous prefecture
// ("黔东南苗族侗族自治州"); the short name is what precedes them ("黔东南").
const std::vector<std::string> kEthnicNames = {
    "朝鲜族", "土家族", "苗族", "侗族",     "布依族", "傣族",       "景颇族",
    "白族",   "哈尼族", "彝族", "壮族",     "傈僳族", "藏族",       "羌族",
    "回族",   "蒙古族", "蒙古", "哈萨克族", "哈萨克", "柯尔克孜族", "柯尔克孜"};

// Misspellings in the geocoder's fixed-line descriptions, mapped to the official name so that
// mobile cities (spelled correctly there) still find their area code.
const std::map<std::string, std::string> kCityAliases = {{"株州", "株洲"}};

// Area codes of mobile cities that the fixed-line descriptions do not name on their own, or name
// for more than one code. Keyed by (province, city) in the short form.
const std::map<std::pair<std::string, std::string>, std::string> kAreaCodeOverrides = {
    {{"安徽", "亳州"}, "0558"},   // shares 0558 with 阜阳
    {{"湖北", "潜江"}, "0728"},   // shares 0728 with 仙桃
    {{"湖北", "神农架"}, "0719"}, // shares 0719 with 十堰
    {{"广西", "崇左"}, "0771"},   // shares 0771 with 南宁
    {{"广西", "来宾"}, "0772"},   // shares 0772 with 柳州
    {{"广西", "贺州"}, "0774"},   // shares 0774 with 梧州
    {{"广西", "贵港"}, "0775"},   // shares 0775 with 玉林
    {{"甘肃", "金昌"}, "0935"},   // shares 0935 with 武威
    {{"甘肃", "嘉峪关"}, "0937"}, // shares 0937 with 酒泉
    {{"四川", "资阳"}, "028"},    // listed under both 028 and 0832; moved to 028
    {{"新疆", "伊犁"}, "0999"},   // 0999 (伊宁) and 0992 (奎屯) are both described as 伊犁
    {{"青海", "海西"}, "0977"},   // 0977 (德令哈) and 0979 (格尔木) are both described as 海西
};

struct Carrier
{
    int prefix; // 3 or 4 leading digits
    const char* name;
};

// The operators' public allocation of the mobile segments. A 4-digit entry overrides the
// 3-digit entry it lies in.
const std::vector<Carrier> kCarriers = {
    // 中国移动
    {134, "中国移动"},
    {135, "中国移动"},
    {136, "中国移动"},
    {137, "中国移动"},
    {138, "中国移动"},
    {139, "中国移动"},
    {147, "中国移动"},
    {148, "中国移动"},
    {150, "中国移动"},
    {151, "中国移动"},
    {152, "中国移动"},
    {157, "中国移动"},
    {158, "中国移动"},
    {159, "中国移动"},
    {172, "中国移动"},
    {178, "中国移动"},
    {182, "中国移动"},
    {183, "中国移动"},
    {184, "中国移动"},
    {187, "中国移动"},
    {188, "中国移动"},
    {195, "中国移动"},
    {197, "中国移动"},
    {198, "中国移动"},
    // 中国联通
    {130, "中国联通"},
    {131, "中国联通"},
    {132, "中国联通"},
    {145, "中国联通"},
    {146, "中国联通"},
    {155, "中国联通"},
    {156, "中国联通"},
    {166, "中国联通"},
    {175, "中国联通"},
    {176, "中国联通"},
    {185, "中国联通"},
    {186, "中国联通"},
    {196, "中国联通"},
    // 中国电信 (1349 was the satellite segment inside 中国移动's 134)
    {133, "中国电信"},
    {1349, "中国电信"},
    {149, "中国电信"},
    {153, "中国电信"},
    {173, "中国电信"},
    {177, "中国电信"},
    {180, "中国电信"},
    {181, "中国电信"},
    {189, "中国电信"},
    {190, "中国电信"},
    {191, "中国电信"},
    {193, "中国电信"},
    {199, "中国电信"},
    // 中国广电
    {192, "中国广电"},
    // resold by virtual operators on the three networks
    {162, "虚拟运营商"},
    {165, "虚拟运营商"},
    {167, "虚拟运营商"},
    {170, "虚拟运营商"},
    {171, "虚拟运营商"},
};

// Column widths of the tables the rows go into (characters).
constexpr int kProvinceWidth = 6;
constexpr int kCityWidth = 10;
constexpr int kAreaCodeWidth = 4;
constexpr int kCarrierWidth = 18;

int utf8Length(const std::string& s)
{
    return static_cast<int>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> split(const std::string& s, const std::string& sep)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at - from));
        if (at == std::string::npos)
            return parts;
        from = at + sep.size();
    }
}

// "常州市" -> "常州", "喀什地区" -> "喀什", "黔东南苗族侗族自治州" -> "黔东南"; a league (盟)
// keeps its name ("兴安盟").
std::string shortCity(std::string city)
{
    if (endsWith(city, "自治州")) {
        city.resize(city.size() - std::string("自治州").size());
        for (bool stripped = true; stripped;) {
            stripped = false;
            for (const std::string& ethnic : kEthnicNames) {
                if (endsWith(city, ethnic) && utf8Length(city) > utf8Length(ethnic)) {
                    city.resize(city.size() - ethnic.size());
                    stripped = true;
                }
            }
        }
    } else {
        for (const std::string suffix : {"地区", "林区", "市"}) {
            if (endsWith(city, suffix) && utf8Length(city) - utf8Length(suffix) >= 2) {
                city.resize(city.size() - std::string(suffix).size());
                break;
            }
        }
    }
    const auto alias = kCityAliases.find(city);
    return alias == kCityAliases.end() ? city : alias->second;
}

struct Place
{
    std::string province;
    std::string city;                    // first place named
    std::vector<std::string> alsoCities; // further places after "、"
};

// Splits a description such as "江苏省常州市", "广西南宁市", "北京市" or "四川省成都市、资阳市、眉山市".
// A municipality names no city below itself; its city is the municipality.
std::optional<Place> parsePlace(const std::string& description)
{
    for (const std::string& province : kProvinces) {
        if (!startsWith(description, province))
            continue;
        std::string rest = description.substr(province.size());
        for (const std::string& suffix : kProvinceSuffixes) {
            if (startsWith(rest, suffix)) {
                rest = rest.substr(suffix.size());
                break;
            }
        }
        Place place;
        place.province = province;
        if (rest.empty()) {
            place.city = province;
            return place;
        }
        const std::vector<std::string> names = split(rest, "、");
        place.city = shortCity(names.front());
        for (std::size_t i = 1; i < names.size(); ++i)
            place.alsoCities.push_back(shortCity(names[i]));
        return place;
    }
    return std::nullopt;
}

const char* carrierFor(int prefix7)
{
    const char* byThreeDigits = nullptr;
    for (const Carrier& c : kCarriers) {
        if (c.prefix == prefix7 / 1000)
            return c.name;
        if (c.prefix == prefix7 / 10000)
            byThreeDigits = c.name;
    }
    return byThreeDigits;
}

struct AreaCode
{
    std::string code; // with the leading 0
    Place place;
};

class Generator
{
public:
    Generator() : m_util(*PhoneNumberUtil::GetInstance()), m_chinese("zh") {}

    // The geocoder's location for a number, or nothing when it only knows the country.
    std::optional<std::string> describe(const std::string& national, PhoneNumberUtil::PhoneNumberType wanted,
                                        int areaCodeLength = -1) const
    {
        PhoneNumber number;
        if (m_util.Parse(national, "CN", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
            return std::nullopt;
        if (!m_util.IsValidNumber(number))
            return std::nullopt;
        const PhoneNumberUtil::PhoneNumberType type = m_util.GetNumberType(number);
        if (type != wanted && type != PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
            return std::nullopt;
        if (areaCodeLength >= 0 && m_util.GetLengthOfGeographicalAreaCode(number) != areaCodeLength)
            return std::nullopt;
        const std::string text = m_geocoder.GetDescriptionForNumber(number, m_chinese, "CN");
        if (text.empty() || text == "中国")
            return std::nullopt;
        return text;
    }

    // Every fixed-line area code the metadata knows: 0 + two digits (010, 02x) or three digits
    // (03xx..09xx), accepted when a subscriber number behind it is a valid fixed line whose area
    // code has exactly that length.
    bool collectAreaCodes()
    {
        for (int digits = 2; digits <= 3; ++digits) {
            const int first = digits == 2 ? 10 : 100;
            const int last = digits == 2 ? 99 : 999;
            for (int c = first; c <= last; ++c) {
                const std::string code = "0" + std::to_string(c);
                std::map<std::string, int> seen;
                for (int lead = 2; lead <= 8; ++lead) {
                    for (int length = 7; length <= 8; ++length) {
                        const std::string subscriber = std::to_string(lead) + std::string(length - 1, '5');
                        if (auto text = describe(code + subscriber, PhoneNumberUtil::FIXED_LINE, digits))
                            ++seen[*text];
                    }
                }
                if (seen.empty())
                    continue;
                const auto best =
                    std::max_element(seen.begin(), seen.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
                if (seen.size() > 1)
                    std::cerr << "note: " << code << " has " << seen.size() << " descriptions, using "
                              << best->first << "\n";
                const std::optional<Place> place = parsePlace(best->first);
                if (!place) {
                    std::cerr << "error: no province in \"" << best->first << "\" (" << code << ")\n";
                    return false;
                }
                m_areaCodes.push_back({code, *place});
            }
        }
        for (const AreaCode& a : m_areaCodes) {
            m_byCity[{a.place.province, a.place.city}].push_back(a.code);
            for (const std::string& also : a.place.alsoCities)
                m_byAlsoCity[{a.place.province, also}].push_back(a.code);
        }
        return true;
    }

    // The area code of a mobile city: an explicit decision first, then the code that names the
    // city first, then the one code that names it among others.
    std::optional<std::string> areaCodeOf(const std::string& province, const std::string& city) const
    {
        const std::pair<std::string, std::string> key{province, city};
        if (const auto it = kAreaCodeOverrides.find(key); it != kAreaCodeOverrides.end())
            return it->second;
        if (const auto it = m_byCity.find(key); it != m_byCity.end() && it->second.size() == 1)
            return it->second.front();
        if (const auto it = m_byAlsoCity.find(key); it != m_byAlsoCity.end() && it->second.size() == 1)
            return it->second.front();
        return std::nullopt;
    }

    struct Segment
    {
        int first;
        int last;
        std::string province, city, areaCode, carrier;
    };

    bool collectSegments()
    {
        std::set<std::string> unresolved;
        for (int prefix = 1300000; prefix <= 1999999; ++prefix) {
            const std::optional<std::string> text =
                describe(std::to_string(prefix) + "0000", PhoneNumberUtil::MOBILE);
            if (!text)
                continue;
            const std::optional<Place> place = parsePlace(*text);
            if (!place) {
                unresolved.insert("no province: " + *text);
                continue;
            }
            const std::optional<std::string> areaCode = areaCodeOf(place->province, place->city);
            if (!areaCode) {
                unresolved.insert("no area code: " + place->province + " " + place->city);
                continue;
            }
            const char* carrier = carrierFor(prefix);
            if (carrier == nullptr) {
                unresolved.insert("no carrier: " + std::to_string(prefix / 1000));
                continue;
            }
            Segment s{prefix, prefix, place->province, place->city, *areaCode, carrier};
            if (!m_segments.empty()) {
                Segment& last = m_segments.back();
                if (last.last + 1 == prefix && last.province == s.province && last.city == s.city &&
                    last.areaCode == s.areaCode && last.carrier == s.carrier) {
                    last.last = prefix;
                    continue;
                }
            }
            m_segments.push_back(std::move(s));
        }
        for (const std::string& u : unresolved)
            std::cerr << "error: " << u << "\n";
        return unresolved.empty();
    }

    bool checkWidths() const
    {
        bool ok = true;
        auto check = [&ok](const std::string& what, const std::string& value, int width) {
            if (utf8Length(value) > width) {
                std::cerr << "error: " << what << " \"" << value << "\" is wider than " << width << "\n";
                ok = false;
            }
        };
        for (const Segment& s : m_segments) {
            check("province", s.province, kProvinceWidth);
            check("city", s.city, kCityWidth);
            check("area code", s.areaCode, kAreaCodeWidth);
            check("carrier", s.carrier, kCarrierWidth);
        }
        return ok;
    }

    bool write(const std::string& folder) const
    {
        std::ofstream city(folder + "/citytable.tsv", std::ios::binary);
        city << "na\tnb\tsf\tcs\tqh\tlx\n";
        for (const Segment& s : m_segments)
            city << s.first << '\t' << s.last << '\t' << s.province << '\t' << s.city << '\t' << s.areaCode
                 << '\t' << s.carrier << '\n';
        std::ofstream area(folder + "/area_code.tsv", std::ios::binary);
        area << "area_code\tname\tprovince\n";
        for (const AreaCode& a : m_areaCodes)
            area << a.code << '\t' << a.place.city << '\t' << a.place.province << '\n';
        city.close();
        area.close();
        if (!city || !area) {
            std::cerr << "error: cannot write into " << folder << "\n";
            return false;
        }
        std::cerr << m_segments.size() << " mobile ranges, " << m_areaCodes.size() << " area codes\n";
        return true;
    }

private:
    const PhoneNumberUtil& m_util;
    PhoneNumberOfflineGeocoder m_geocoder;
    icu::Locale m_chinese;
    std::vector<AreaCode> m_areaCodes;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_byCity;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_byAlsoCity;
    std::vector<Segment> m_segments;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: refdata-gen OUTPUT_DIR\n";
        return 2;
    }
    Generator generator;
    if (!generator.collectAreaCodes() || !generator.collectSegments() || !generator.checkWidths())
        return 1;
    return generator.write(argv[1]) ? 0 : 1;
}
