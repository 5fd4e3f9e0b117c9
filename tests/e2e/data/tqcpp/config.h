/* Build configuration, guarded against double inclusion. */
#ifndef CONFIG_H
#define CONFIG_H

#define BUFFER_SIZE 64
#define VERSION_MAJOR 2
#define VERSION_MINOR 7
#define VERSION ((VERSION_MAJOR << 8) | VERSION_MINOR)

#if VERSION_MAJOR >= 2 && defined(BUFFER_SIZE)
#define HAVE_FAST_PATH 1
#else
#define HAVE_FAST_PATH 0
#endif

#endif /* CONFIG_H */
