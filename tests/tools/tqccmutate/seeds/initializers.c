/* Initialisers: nested braces, strings into arrays, structures, unions,
   enumerations, addresses of objects, and locals set at run time. */
enum Colour { RED, GREEN = 5, BLUE };
struct Pair { char key; int value; };
union Word { unsigned int whole; unsigned char bytes[2]; };
struct Pair pairs[3] = {{'a', 1}, {'b', -2}, {'c', 300}};
char name[8] = "tqcc";
char open[] = {'x', 'y', 0};
int grid[2][3] = {{1, 2, 3}, {4, 5}};
union Word word = {0x1234};
enum Colour colour = BLUE;
int *where = &grid[1][0];
const rom char *const rom messages[] = {"one", "two"};
long scaled = 100000L * 3;
float ratio = 1.0 / 3;

int first(void)
{
    struct Pair local = {'z', 26};
    char text[] = "run";
    int counts[4] = {0};
    counts[colour % 4] = local.value + text[1];
    return counts[2] + pairs[2].value + *where + word.bytes[1];
}
