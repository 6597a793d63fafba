// Prints the words program_arguments() finds, one a line, after taking each
// "-toolkit-option" out of argv as the toolkit takes its own options out.
#include "system/program_arguments.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<char*> left{argv[0]};
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) != "-toolkit-option")
            left.push_back(argv[i]);
    for (const auto& word : calm::program_arguments(static_cast<int>(left.size()), left.data()))
        std::printf("%s\n", word.c_str());
    return 0;
}
