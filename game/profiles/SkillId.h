#pragma once

#include <cstdint>

namespace vendrel::quoravel::combat {

// 32-bit id of a skill, distinct from other id types; 0 names no skill.
enum class SkillId : uint32_t {};

} // namespace vendrel::quoravel::combat
