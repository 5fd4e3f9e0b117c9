/* A data logger: samples from several sensors are scaled, filtered, packed
   into records with bit-fields, kept in a circular store, sorted for the
   median, summarised and written out as text lines. */

#define SENSORS 4
/* Each sampling round adds one record per sensor, so 20 records hold the last five of each of the
   4 sensors, the same span as WINDOW. Change these sizes together, or the median and the other
   statistics cover different samples. */
#define STORE_SIZE 20
#define WINDOW 5
#define TEXT_SIZE 32

typedef unsigned char uint8_t;
typedef unsigned int uint16_t;
typedef unsigned long uint32_t;
typedef int int16_t;
typedef long int32_t;

volatile near uint8_t ADCON0;
volatile near uint8_t ADRES;
volatile near uint8_t TXBUF;
volatile near uint8_t TXSTA;
volatile near uint8_t TIMER_FLAGS;

enum unit { UNIT_RAW, UNIT_MILLIVOLT, UNIT_CELSIUS, UNIT_PERCENT };

struct sensor_config {
    rom const char *name;
    enum unit unit;
    uint8_t channel;
    int16_t offset;
    float gain;
};

struct record_flags {
    /* Two bits hold the indices 0 to 3, just enough for SENSORS at 4. */
    unsigned sensor : 2;
    unsigned valid : 1;
    unsigned clipped : 1;
    unsigned spare : 4;
};

struct record {
    struct record_flags flags;
    uint16_t raw;
    int32_t scaled;
    uint32_t stamp;
};

union sample_bits {
    float value;
    uint32_t bits;
    uint8_t bytes[4];
};

struct statistics {
    int32_t minimum;
    int32_t maximum;
    int32_t median;
    int32_t sum;
    uint8_t count;
};

typedef int32_t (*converter)(const struct sensor_config *config, uint16_t raw);

static int32_t convert_raw(const struct sensor_config *config, uint16_t raw);
static int32_t convert_millivolt(const struct sensor_config *config, uint16_t raw);
static int32_t convert_celsius(const struct sensor_config *config, uint16_t raw);
static uint8_t decimals(enum unit unit)
{
    switch (unit) {
    case UNIT_MILLIVOLT:
        return 0;
    case UNIT_CELSIUS:
        return 1;
    case UNIT_PERCENT:
        return 2;
    default:
        break;
    }
    return 0;
}

static int32_t convert_percent(const struct sensor_config *config, uint16_t raw);

static const struct sensor_config sensors[SENSORS] = {
    { "supply", UNIT_MILLIVOLT, 0, 0, 4.88 },
    { "board", UNIT_CELSIUS, 1, -500, 0.1 },
    { "humidity", UNIT_PERCENT, 2, 0, 0.0977 },
    { "spare", UNIT_RAW, 3 }
};

/* Indexed by enum unit, so both lists must keep the same order. */
static converter converters[] = {
    convert_raw, convert_millivolt, convert_celsius, convert_percent
};

static struct record store[STORE_SIZE];
static uint8_t store_head;
static uint8_t store_used;
static uint32_t now;
static uint8_t tx_busy;
static int32_t window[SENSORS][WINDOW];
static uint8_t window_fill[SENSORS];

rom const char separator[] = ", ";
rom const char *rom const unit_text[] = { "", "mV", "C", "%" };

static int32_t convert_raw(const struct sensor_config *config, uint16_t raw)
{
    return (int32_t)raw + config->offset;
}

static int32_t convert_millivolt(const struct sensor_config *config, uint16_t raw)
{
    return (int32_t)((float)raw * config->gain) + config->offset;
}

static int32_t convert_celsius(const struct sensor_config *config, uint16_t raw)
{
    float value = (float)raw * config->gain;

    /* Here the offset counts tenths: for the board sensor a raw value of 752 gives 75.2 - 50.0,
       and the cast below drops the fraction to leave 25. */
    value += (float)config->offset / 10.0;
    return (int32_t)value;
}

static int32_t convert_percent(const struct sensor_config *config, uint16_t raw)
{
    int32_t value = (int32_t)((float)raw * config->gain);

    return value > 100 ? 100 : value < 0 ? 0 : value;
}

static uint16_t sample(uint8_t channel)
{
    uint16_t raw;

    ADCON0 = (uint8_t)((channel << 2) | 0x01);
    /* The start bit goes in with a second write, once the channel and the enable bit are in place.
       The hardware clears it when the conversion is done, which ends the wait below. */
    ADCON0 |= 0x02;
    while (ADCON0 & 0x02)
        ;
    raw = ADRES;
    /* Brings the 8-bit result to a 10-bit scale: 188 becomes 752. */
    raw <<= 2;
    return raw;
}

static void copy_bytes(uint8_t *to, const uint8_t *from, uint8_t count)
{
    while (count--)
        *to++ = *from++;
}

/* Adds the bytes modulo 256 and inverts the sum: 1, 2 and 3 add up to 6 and give 0xF9, so data and
   checksum together make 0xFF. */
static uint8_t checksum(void *data, uint8_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    uint8_t sum = 0;

    while (size != 0) {
        sum += *p++;
        size--;
    }
    return (uint8_t)~sum;
}

static void sort(int32_t *values, uint8_t count)
{
    uint8_t i;
    uint8_t j;
    int32_t swap;

    for (i = 1; i < count; i++) {
        swap = values[i];
        /* Testing j > 0 first keeps values[-1] from being read when the value in hand is the
           smallest so far. */
        for (j = i; j > 0 && values[j - 1] > swap; j--)
            values[j] = values[j - 1];
        values[j] = swap;
    }
}

/* Sorts a copy, since remember depends on the window staying in order of arrival. With an even
   count the upper of the two middle values is taken: four values give index 2. */
static int32_t median(uint8_t sensor)
{
    int32_t copy[WINDOW];
    uint8_t count = window_fill[sensor];

    if (count == 0)
        return 0;
    copy_bytes((uint8_t *)copy, (const uint8_t *)window[sensor], (uint8_t)(count * sizeof(int32_t)));
    sort(copy, count);
    return copy[count / 2];
}

static void remember(uint8_t sensor, int32_t value)
{
    uint8_t i;

    if (window_fill[sensor] < WINDOW) {
        window[sensor][window_fill[sensor]++] = value;
        return;
    }
    /* The oldest value sits at index 0 and drops out as the others move down. */
    for (i = 1; i < WINDOW; i++)
        window[sensor][i - 1] = window[sensor][i];
    window[sensor][WINDOW - 1] = value;
}

/* The slot handed out still holds an old record once the store has wrapped, so the caller has to
   set every field. */
static struct record *store_next(void)
{
    struct record *r = &store[store_head];

    store_head = store_head + 1 == STORE_SIZE ? 0 : store_head + 1;
    if (store_used < STORE_SIZE)
        store_used++;
    return r;
}

void logger_sample_all(void)
{
    uint8_t s;
    struct record_flags flags = { 0, 1, 0, 0 };

    for (s = 0; s < SENSORS; s++) {
        const struct sensor_config *config = &sensors[s];
        struct record *r;
        uint16_t raw = sample(config->channel);
        int32_t value;

        if (raw == 0x03FF) {
            flags.clipped = 1;
        } else {
            flags.clipped = 0;
        }
        value = converters[config->unit](config, raw);
        remember(s, value);
        r = store_next();
        /* Copying the whole struct sets valid and replaces the flags of the slot's former record;
           sensor has to follow, as the shared flags hold 0 there. */
        r->flags = flags;
        r->flags.sensor = s;
        r->raw = raw;
        r->scaled = value;
        r->stamp = now;
    }
}

static struct statistics empty_statistics(void)
{
    struct statistics none = { 0 };

    return none;
}

/* Returns 0 and leaves out untouched when no record matches. That also covers an index of SENSORS
   or more, so median is not called with an index outside window. */
uint8_t logger_statistics(uint8_t sensor, struct statistics *out)
{
    /* The extremes start at opposite ends of the range so that the first matching record sets
       both. */
    struct statistics result = { 0x7FFFFFFF, -0x7FFFFFFF, 0, 0, 0 };
    uint8_t i;

    for (i = 0; i < store_used; i++) {
        struct record *r = store + i;

        if (r->flags.sensor != sensor || !r->flags.valid)
            continue;
        if (r->scaled < result.minimum)
            result.minimum = r->scaled;
        if (r->scaled > result.maximum)
            result.maximum = r->scaled;
        result.sum += r->scaled;
        result.count++;
    }
    if (result.count == 0)
        return 0;
    result.median = median(sensor);
    *out = result;
    return 1;
}

/* The result is the index of the terminator, where the next append carries on. Stopping at
   TEXT_SIZE - 1 keeps room for it. */
static uint8_t append_text(char *line, uint8_t at, rom const char *text)
{
    while (*text != '\0' && at < TEXT_SIZE - 1)
        line[at++] = *text++;
    line[at] = '\0';
    return at;
}

/* Digits are found lowest first and written out backwards: for -47 the buffer holds 7, 4 and the
   line gets the sign, then 4, 7. */
static uint8_t append_number(char *line, uint8_t at, int32_t value)
{
    char digits[12];
    uint8_t n = 0;
    uint32_t magnitude = value < 0 ? (uint32_t)-value : (uint32_t)value;

    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0 && at < TEXT_SIZE - 1)
        line[at++] = '-';
    while (n != 0 && at < TEXT_SIZE - 1)
        line[at++] = digits[--n];
    line[at] = '\0';
    return at;
}

/* Depends on logger_isr to clear tx_busy between characters, so interrupts have to be enabled. */
static void transmit(const char *line)
{
    while (*line) {
        while (tx_busy)
            ;
        /* Set before the write to TXBUF; in the other order the interrupt could clear the flag
           first, and the next wait would find it set for good. */
        tx_busy = 1;
        TXBUF = (uint8_t)*line++;
    }
}

void logger_report(void)
{
    char line[TEXT_SIZE] = "report";
    struct statistics stats;
    union sample_bits check;
    uint8_t sensor;
    uint8_t at;

    transmit(line);
    for (sensor = 0; sensor < SENSORS; sensor++) {
        stats = empty_statistics();
        if (!logger_statistics(sensor, &stats))
            continue;
        at = append_text(line, 0, sensors[sensor].name);
        at = append_text(line, at, separator);
        at = append_number(line, at, stats.median);
        if (decimals(sensors[sensor].unit) != 0)
            at = append_text(line, at, "e-");
        at = append_text(line, at, unit_text[sensors[sensor].unit]);
        transmit(line);
    }
    check.value = (float)now;
    /* The closing line is one raw byte rather than readable text: the checksum over the four bytes
       of the tick count as a float. */
    line[0] = (char)checksum(check.bytes, sizeof check.bytes);
    line[1] = '\0';
    transmit(line);
}

#pragma interrupt logger_isr save = section(".tmpdata")
void logger_isr(void)
{
    if (TIMER_FLAGS & 0x01) {
        TIMER_FLAGS &= ~0x01;
        now++;
    }
    if (TXSTA & 0x02)
        tx_busy = 0;
}
