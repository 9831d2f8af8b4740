// The page has one thread. The desktop's worker threads (the host input reader) are never
// started in the browser, but their code is linked; naming a thread is then nothing.
#include <pthread.h>

int pthread_setname_np(pthread_t thread, const char* name) {
    (void)thread;
    (void)name;
    return 0;
}
