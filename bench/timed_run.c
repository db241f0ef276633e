/* Runs a command and writes its wall-clock time and peak memory to a file:
 *
 *     timed_run <result file> <program> [arguments...]
 *
 * writes "<seconds> <peak resident set in KiB> <exit status>". The harness cannot take these
 * from its own child: a child started by a large process (python) inherits that process's
 * peak resident set at exec, so kavren is started from this small process instead.
 */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: timed_run <result file> <program> [arguments...]\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    perror("timed_run");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* result = fopen(argv[1], "w");
  if (!result) {
    perror(argv[1]);
    return 2;
  }
  fprintf(result, "%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return fclose(result) == 0 ? 0 : 2;
}
