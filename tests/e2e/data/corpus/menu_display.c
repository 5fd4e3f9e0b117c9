/* A character display with a menu tree: the menu items, their texts and
   actions in tables, number formatting into a line buffer, a keypad scanned
   in the low-priority interrupt and a little inline assembly. */

#define LINE_WIDTH 16
#define LINES 2
#define KEY_NONE 0
#define KEY_UP 1
#define KEY_DOWN 2
#define KEY_ENTER 3
#define KEY_BACK 4

typedef unsigned char u8;
typedef unsigned int u16;

volatile near u8 PORTD;
volatile near u8 PORTE;
volatile near u8 LATD;
volatile near u8 KEYPORT;

struct menu;

typedef void (*menu_action)(u8 argument);

/* KEY_ENTER looks at submenu first and calls action only when submenu is 0. A row with both at 0
   just redraws the menu. */
struct menu_item {
    rom const char *label;
    menu_action action;
    u8 argument;
    const struct menu *submenu;
};

/* count has to equal the length of items, since handle_key wraps the selection by it. A parent of
   0 marks the root, where KEY_BACK stays put. */
struct menu {
    rom const char *title;
    const struct menu_item *items;
    u8 count;
    const struct menu *parent;
};

struct display_state {
    char lines[LINES][LINE_WIDTH + 1];
    u8 cursor_line;
    u8 cursor_column;
    /* Set by the line functions and cleared by refresh, so display_task sends nothing to the
       display while the text is unchanged. */
    unsigned dirty : 1;
    unsigned blink : 1;
    unsigned backlight : 1;
};

/* Splits a long into 16-bit halves, low half first as the PIC18 stores it: 0x00012345 gives low
   0x2345 and high 0x0001. */
union number_view {
    long value;
    u8 bytes[4];
    struct {
        u16 low;
        u16 high;
    } halves;
};

static struct display_state display;
static const struct menu *current_menu;
static u8 selected;
static u8 last_key = KEY_NONE;
static u8 key_pressed;
static u16 contrast = 40;
static u8 brightness = 7;
static long counter_value;

static void set_contrast(u8 step);
static void set_brightness(u8 level);
static void reset_counter(u8 unused);
static void show_counter(u8 unused);

rom const char text_main[] = "Main menu";
rom const char text_settings[] = "Settings";
rom const char text_counter[] = "Counter";

/* Tentative definitions, needed because the tables form a cycle: main_items takes the address of
   these menus, and their parent is main_menu. */
static const struct menu settings_menu;
static const struct menu counter_menu;

static const struct menu_item main_items[3] = {
    { text_settings, 0, 0, &settings_menu },
    { text_counter, 0, 0, &counter_menu },
    { "About", show_counter, 1, 0 }
};

static const struct menu main_menu = { text_main, main_items, 3, 0 };

static const struct menu_item settings_items[] = {
    { "Contrast +", set_contrast, 5, 0 },
    { "Contrast -", set_contrast, 251, 0 },
    { "Bright low", set_brightness, 2, 0 },
    { "Bright high", set_brightness, 9, 0 }
};

static const struct menu settings_menu = { text_settings, settings_items, 4, &main_menu };

static const struct menu_item counter_items[] = {
    { "Show", show_counter, 0, 0 },
    { "Reset", reset_counter, 0, 0 }
};

static const struct menu counter_menu = { text_counter, counter_items, 2, &main_menu };

rom const char hex_digits[17] = "0123456789ABCDEF";

static void lcd_delay(void)
{
    _asm
        NOP
        NOP
    _endasm
}

/* Sets the command or data select and the value before raising the strobe bit 0x02, so that both
   are stable during the two NOPs of lcd_delay. */
static void lcd_write(u8 value, u8 is_data)
{
    PORTE = is_data ? 0x01 : 0x00;
    LATD = value;
    PORTE |= 0x02;
    lcd_delay();
    PORTE &= ~0x02;
}

static void line_clear(u8 line)
{
    char *p = display.lines[line];
    u8 i;

    for (i = 0; i < LINE_WIDTH; i++)
        *p++ = ' ';
    *p = '\0';
    display.dirty = 1;
}

/* Copies no terminator, so the one line_clear put at index LINE_WIDTH stays. Text past the last
   column is cut off, and the result is the column after the last character written. */
static u8 line_put(u8 line, u8 column, rom const char *text)
{
    char *out = &display.lines[line][column];

    while (*text && column < LINE_WIDTH) {
        *out++ = *text++;
        column++;
    }
    display.dirty = 1;
    return column;
}

static u8 line_put_ram(u8 line, u8 column, const char *text)
{
    while (*text != 0 && column < LINE_WIDTH)
        display.lines[line][column++] = *text++;
    display.dirty = 1;
    return column;
}

/* Collects digits from the lowest up and copies them out reversed: 305 in base 10 is gathered as
   5, 0, 3. The loop tests at its end so that 0 still gives one digit. The base must not exceed 16,
   the number of digits in hex_digits. */
static u8 format_unsigned(char *buffer, unsigned long value, u8 base)
{
    char digits[11];
    u8 count = 0;
    u8 i;

    do {
        digits[count++] = hex_digits[value % base];
        value /= base;
    } while (value != 0 && count < sizeof digits);
    for (i = 0; i < count; i++)
        buffer[i] = digits[count - 1 - i];
    buffer[count] = '\0';
    return count;
}

/* The buffer needs up to 12 bytes for a sign, ten digits and the terminator, which is what
   show_counter reserves. */
static u8 format_signed(char *buffer, long value)
{
    if (value < 0) {
        buffer[0] = '-';
        return (u8)(1 + format_unsigned(buffer + 1, (unsigned long)-value, 10));
    }
    return format_unsigned(buffer, (unsigned long)value, 10);
}

static void refresh(void)
{
    u8 line;
    u8 column;

    if (!display.dirty)
        return;
    for (line = 0; line < LINES; line++) {
        lcd_write((u8)(0x80 | (line ? 0x40 : 0x00)), 0);
        for (column = 0; column < LINE_WIDTH; column++)
            lcd_write((u8)display.lines[line][column], 1);
    }
    display.dirty = 0;
}

static void show_menu(void)
{
    const struct menu_item *item;

    line_clear(0);
    line_clear(1);
    line_put(0, 0, current_menu->title);
    item = &current_menu->items[selected];
    /* Written straight into the buffer; it reaches the display because line_clear has already set
       dirty. */
    display.lines[1][0] = '>';
    line_put(1, 2, item->label);
}

/* The result wraps modulo 64, so a decrease is passed as a large u8: 251 is 256 - 5, and 40 + 251
   = 291, masked with 0x3F, leaves 35. */
static void set_contrast(u8 step)
{
    contrast = (contrast + step) & 0x3F;
}

static void set_brightness(u8 level)
{
    brightness = level > 9 ? 9 : level;
    display.backlight = brightness != 0;
}

static void reset_counter(u8 unused)
{
    (void)unused;
    counter_value = 0;
}

/* The menu passes 0 for "Show" and 1 for "About"; a nonzero argument adds the upper half of the
   counter in hex from column 10. */
static void show_counter(u8 unused)
{
    char text[12];
    union number_view view;

    view.value = counter_value;
    line_clear(1);
    format_signed(text, view.value);
    line_put_ram(1, 0, text);
    if (unused) {
        format_unsigned(text, view.halves.high, 16);
        line_put_ram(1, 10, text);
    }
}

static void handle_key(u8 key)
{
    const struct menu_item *item;

    switch (key) {
    case KEY_UP:
        selected = selected ? selected - 1 : current_menu->count - 1;
        break;
    case KEY_DOWN:
        if (++selected >= current_menu->count)
            selected = 0;
        break;
    case KEY_ENTER:
        item = current_menu->items + selected;
        if (item->submenu) {
            current_menu = item->submenu;
            selected = 0;
        } else if (item->action) {
            item->action(item->argument);
            /* Leaves without show_menu, which would wipe the second line that show_counter has
               just written. */
            return;
        }
        break;
    case KEY_BACK:
        if (current_menu->parent != 0) {
            current_menu = current_menu->parent;
            selected = 0;
        }
        break;
    default:
        return;
    }
    show_menu();
}

void display_init(void)
{
    static rom const u8 init_sequence[] = { 0x38, 0x0C, 0x06, 0x01 };
    u8 i;

    for (i = 0; i < sizeof init_sequence; i++)
        lcd_write(init_sequence[i], 0);
    current_menu = &main_menu;
    selected = 0;
    display.backlight = 1;
    show_menu();
}

/* The key is handled before refresh so that its effect appears in the same call. counter_value
   goes up once per call, while the number on the display is a snapshot that does not follow it. */
void display_task(void)
{
    u8 key;

    key = key_pressed;
    key_pressed = KEY_NONE;
    if (key != KEY_NONE)
        handle_key(key);
    counter_value++;
    refresh();
}

#pragma interruptlow keypad_isr save = last_key
void keypad_isr(void)
{
    u8 raw = KEYPORT & 0x0F;
    u8 key;

    if (raw & 0x01)
        key = KEY_UP;
    else if (raw & 0x02)
        key = KEY_DOWN;
    else if (raw & 0x04)
        key = KEY_ENTER;
    else if (raw & 0x08)
        key = KEY_BACK;
    else
        key = KEY_NONE;
    if (key != last_key && key != KEY_NONE)
        key_pressed = key;
    last_key = key;
}
