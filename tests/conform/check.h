/* The checks of a self-checking program. check(n, ok) records check n when
 * ok is 0; main returns checks_result(): the number of the first failed
 * check, 0 when every check held. failed_count counts the failures and
 * failed_ids keeps the first four failed numbers, for a look in the
 * simulator.
 *
 * A program compiled with -Oi+ (C's integer promotions and constant types)
 * is compiled with PROMOTIONS defined; a check whose value differs without
 * them states the dialect's value under #if PROMOTIONS ... #else. */
int first_failed;
unsigned char failed_count;
int failed_ids[4];

void check(int n, int ok)
{
    if (!ok) {
        if (first_failed == 0)
            first_failed = n;
        if (failed_count < 4)
            failed_ids[failed_count] = n;
        failed_count++;
    }
}

int checks_result(void)
{
    return first_failed;
}
