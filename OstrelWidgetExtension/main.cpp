#include <cstdio>

int main() {
    std::puts("ostrel-widget");
    return 0;
}
