// Seed inputs of the ini fuzz target: the settings file as the program writes it, and the odd forms
// a hand-edited or foreign file may take.
#include <string>

#include "fuzz_seeds.h"

std::vector<TFuzzSeed> FuzzSeeds() {
  const std::pair<const char*, std::string> texts[] = {
      {"empty", ""},
      {"written", "[Setup]\nOutputDir=/home/user/clips\nOutputOption=1\nOutputFormat=0\n"},
      {"crlf", "[Setup]\r\nOutputDir=C:\\clips\r\nOutputOption=0\r\nOutputFormat=2\r\n"},
      {"no-final-line-end", "[Setup]\nOutputFormat=4"},
      {"comments-and-foreign", "; kept\n# also kept\n[Other]\nA = 1\n\n[setup]\n  outputdir =  x  \nFoo\n\n\n[Z]\n"},
      {"duplicates", "[Setup]\nOutputFormat=1\nOutputFormat=2\n[Setup]\nOutputFormat=3\n"},
      {"header-only", "[Setup]"},
      {"broken-header", "[Setup\nOutputDir=a\n]x[\n=\n==\n[]\n"},
      {"binary", std::string("\0\xff\r\r\n[\0]\n\0=\0\n", 14)},
      {"lone-cr", "[Setup]\rOutputDir=a\r\rB=c"},
      {"bom", "\xEF\xBB\xBF[Setup]\nOutputDir=d\n"},
      {"quoted", "[Setup]\nOutputDir=\"/tmp/sp \"\nA= \"\" \nB=\"\nC=\"\"q\"\"\n"},
  };
  std::vector<TFuzzSeed> seeds;
  for (const auto& [name, text] : texts)
    seeds.emplace_back(std::string(name) + ".ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  return seeds;
}
