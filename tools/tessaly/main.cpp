#include <cstdio>
int main()
{
    std::fprintf(stderr, "usage: tessaly [--device DIR] reg get|set|list|delete ...\n");
    return 2;
}
