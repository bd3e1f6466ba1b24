// Writes the CLOCK_MONOTONIC time in nanoseconds to FILE, then replaces itself with PROGRAM, so
// that a start-up measurement begins at the exec of the program measured (same process id).
//   bench_stamped_exec FILE PROGRAM [ARGS...]
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_stamped_exec FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        perror("bench_stamped_exec");
        return 1;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(out);
    execv(argv[2], argv + 2);
    perror("bench_stamped_exec");
    return 127;
}
