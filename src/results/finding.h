#pragma once

#include <string>

namespace drevlin {

// One listed file: the texts of its four columns.
struct Finding {
  std::string path;         // as the walk built it
  std::string percentText;  // such as "45%"
  std::string levelText;    // " 低", " 中" or " 高"
  std::string company;      // empty when there is none
};

}  // namespace drevlin
