/*
 * Writes and reads the bit array's JSON form and holds the two helpers the wrappers share: Dump
 * for output and ParseObject for input.
 */
#include "core/Serialization.h"

namespace pimoly {
namespace serialization_detail {

std::string Dump(const nlohmann::ordered_json& document) {
    // Compact; text that is not valid UTF-8 is replaced rather than failing the whole write.
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<nlohmann::ordered_json> ParseObject(std::string_view text) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value, tested
    // below.
    auto document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document;
}

}  // namespace serialization_detail

std::string SerializationBitArray::ToJson() const {
    std::string flags(target.size(), '0');
    for (std::size_t bit = 0; bit < target.size(); ++bit) {
        // Mirrors the position: of three bits with only bit 0 set, index 3 - 1 - 0 = 2 gets the
        // '1', giving "001".
        if (target[bit]) flags[target.size() - 1 - bit] = '1';
    }
    nlohmann::ordered_json document;
    document["flags"] = std::move(flags);
    return serialization_detail::Dump(document);
}

std::optional<SerializationBitArray> SerializationBitArray::FromJson(std::string_view text) {
    const auto document = serialization_detail::ParseObject(text);
    if (!document) return std::nullopt;
    SerializationBitArray result;
    const auto it = document->find("flags");
    // A missing field gives an empty array, not a failure.
    if (it == document->end()) return result;
    if (!it->is_string()) return std::nullopt;
    const auto& flags = it->get_ref<const std::string&>();
    result.target.assign(flags.size(), false);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // The same mirroring undoes ToJson, and leading zeros keep the length.
        if (flags[i] == '1') result.target[flags.size() - 1 - i] = true;
    }
    return result;
}

}  // namespace pimoly
