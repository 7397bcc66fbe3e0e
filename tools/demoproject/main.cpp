// kivora_demo_project FOLDER: makes the demo project (see DemoProject.h) and prints its path.
#include "DemoProject.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::string path = kivora::demo::MakeDemoProject(argv[1], error);
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
