/* Pointers: arithmetic, comparison, function pointers, pointers to
   structures and program memory, recursion and a variadic prototype. */
struct Node { struct Node *next; int value; };
struct Node nodes[4];
int (*handler)(int);
const rom char table[] = {1, 2, 3, 4};
void report(const rom char *format, ...);

int twice(int v) { return v + v; }

int walk(struct Node *n, int depth)
{
    int sum = 0;
    const rom char *p = table;
    char buffer[6], *q = buffer;
    while (n != 0 && depth-- > 0) {
        sum += n->value + *p++;
        *q++ = (char)sum;
        n = n->next;
    }
    handler = twice;
    if (q - buffer > 2 && p < table + sizeof table)
        sum = handler(sum);
    report("sum", sum);
    return depth > 0 ? walk(&nodes[depth & 3], depth - 1) + sum : sum;
}
