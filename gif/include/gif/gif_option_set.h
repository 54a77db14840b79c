#pragma once
// Bit operators for the codec's option sets. The sets are scoped enumerations, so that an option of
// one set cannot be passed where another set is meant; their numeric values are the ones stored and
// passed on, and EnumValue gives them back.
#include <type_traits>

// Specialised to true for each enumeration that is a set of bits.
template <class E>
inline constexpr bool IsOptionSet = false;

template <class E>
concept OptionSet = std::is_enum_v<E> && IsOptionSet<E>;

template <class E>
  requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> EnumValue(E value) {
  return static_cast<std::underlying_type_t<E>>(value);
}

template <OptionSet E>
constexpr E operator|(E a, E b) {
  return static_cast<E>(EnumValue(a) | EnumValue(b));
}
template <OptionSet E>
constexpr E operator&(E a, E b) {
  return static_cast<E>(EnumValue(a) & EnumValue(b));
}
template <OptionSet E>
constexpr E operator^(E a, E b) {
  return static_cast<E>(EnumValue(a) ^ EnumValue(b));
}
template <OptionSet E>
constexpr E operator~(E a) {
  return static_cast<E>(~EnumValue(a));
}
template <OptionSet E>
constexpr E& operator|=(E& a, E b) {
  return a = a | b;
}
template <OptionSet E>
constexpr E& operator&=(E& a, E b) {
  return a = a & b;
}
template <OptionSet E>
constexpr E& operator^=(E& a, E b) {
  return a = a ^ b;
}
// True when set holds any of the bits.
template <OptionSet E>
constexpr bool HasAny(E set, E bits) {
  return EnumValue(set & bits) != 0;
}
