/* Conditional compilation with arithmetic, defined and nesting. */
#define LEVEL 3
#define FEATURE_A
#undef FEATURE_B

#if LEVEL > 2 && defined FEATURE_A
int level_high = 1;
#elif LEVEL > 1
int level_mid = 1;
#else
int level_low = 1;
#endif

#ifdef FEATURE_B
#error FEATURE_B must not be defined
#endif

#ifndef FEATURE_C
#  if (LEVEL * 10 + 5) % 7 == 0 || !defined(FEATURE_A)
int odd_case = 0;
#  else
int usual_case = (LEVEL << 2) | 1;
#  endif
#endif

#if 0
this text is skipped ' even " with stray quotes
#if SKIPPED_NESTING + 1
#endif
#else
int after_skip = 'x';
#endif

#if -1 < 0u
int unsigned_compare = 0;
#else
int unsigned_compare = 1;
#endif

#if (0x10 == 16) && (010 == 8) && ('A' == 65) && (1 ? 2 : 3) == 2
int constants_ok = 1;
#endif

int line_number = __LINE__;
char file_name[] = __FILE__;
