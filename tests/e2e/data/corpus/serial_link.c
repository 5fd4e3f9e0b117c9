/* A serial link for a small controller: a receive and a transmit ring, a
   framed packet protocol with a checksum table, a command table of function
   pointers, a status register of bit-fields and the receive interrupt. */

#define RING_SIZE 32
#define MAX_PAYLOAD 24
#define FRAME_START 0x7E
#define FRAME_ESCAPE 0x7D
#define ESCAPE_XOR 0x20
#define COMMAND_COUNT 6

typedef unsigned char byte;
typedef unsigned int word;

/* Hardware registers of the serial port, at fixed addresses. */
volatile near unsigned char RCREG;
volatile near unsigned char TXREG;
volatile near unsigned char PIR1;
volatile near unsigned char PIE1;
volatile near unsigned char RCSTA;

struct status_bits {
    unsigned overrun : 1;
    unsigned framing : 1;
    unsigned checksum : 1;
    unsigned too_long : 1;
    unsigned busy : 1;
    unsigned pending : 3;
};

/* Lets cmd_status send the flags as one byte and cmd_reset clear them in one store. */
union status_register {
    struct status_bits bits;
    byte all;
};

/* head equals tail both when the ring is empty and when it is full; count tells the two apart. */
struct ring {
    byte data[RING_SIZE];
    byte head;
    byte tail;
    byte count;
};

struct packet {
    byte command;
    byte length;
    byte payload[MAX_PAYLOAD];
    word checksum;
};

typedef byte (*command_handler)(struct packet *request, struct packet *reply);

struct command_entry {
    byte code;
    byte min_length;
    command_handler handler;
    rom const char *name;
};

enum receive_state {
    WAIT_START,
    READ_COMMAND,
    READ_LENGTH,
    READ_PAYLOAD,
    READ_CHECK_LOW,
    READ_CHECK_HIGH,
    FRAME_DONE
};

static struct ring rx_ring;
static struct ring tx_ring;
static union status_register link_status;
static struct packet incoming;
static struct packet outgoing;
static enum receive_state state = WAIT_START;
static byte escaped;
static byte payload_index;
static word frames_received = 0;
static word frames_rejected = 0;
unsigned char isr_scratch;

/* CRC-16 table for the upper nibble and the lower nibble of each byte. */
rom const word crc_nibble[16] = {
    0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
    0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F
};

rom const char banner[] = "serial link 1.2";
/* Same order as the reason numbers of reject, so link_error_text takes those numbers too. */
rom const char *rom const error_text[4] = {
    "overrun", "framing", "checksum", "too long"
};

static byte cmd_ping(struct packet *request, struct packet *reply);
static byte cmd_echo(struct packet *request, struct packet *reply);
static byte cmd_status(struct packet *request, struct packet *reply);
static byte cmd_reset(struct packet *request, struct packet *reply);
static byte cmd_version(struct packet *request, struct packet *reply);
static byte cmd_sum(struct packet *request, struct packet *reply);

static struct command_entry commands[COMMAND_COUNT] = {
    { 0x01, 0, cmd_ping, "ping" },
    { 0x02, 1, cmd_echo, "echo" },
    { 0x03, 0, cmd_status, "status" },
    { 0x04, 0, cmd_reset, "reset" },
    { 0x05, 0, cmd_version, "version" },
    { 0x06, 2, cmd_sum, "sum" }
};

static void ring_clear(struct ring *r)
{
    r->head = 0;
    r->tail = 0;
    r->count = 0;
}

static byte ring_put(struct ring *r, byte value)
{
    if (r->count >= RING_SIZE)
        return 0;
    r->data[r->head] = value;
    /* The mask wraps 31 + 1 to 0 and works only while RING_SIZE is a power of two. */
    r->head = (byte)((r->head + 1) & (RING_SIZE - 1));
    r->count++;
    return 1;
}

static byte ring_get(struct ring *r, byte *value)
{
    if (r->count == 0)
        return 0;
    *value = r->data[r->tail];
    r->tail = (byte)((r->tail + 1) & (RING_SIZE - 1));
    --r->count;
    return 1;
}

/* Takes the low nibble first, then the high one, as the bit-reflected form of the CRC needs. From
   0xFFFF, the byte 0x01 first picks entry 14: 0x0FFF ^ 0xE70E is 0xE8F1. The second step picks
   entry 1: 0x0E8F ^ 0x1081 is 0x1E0E. */
static word crc_update(word crc, byte value)
{
    crc = (crc >> 4) ^ crc_nibble[(crc ^ value) & 0x0F];
    crc = (crc >> 4) ^ crc_nibble[(crc ^ (value >> 4)) & 0x0F];
    return crc;
}

/* Covers command, length and payload before escaping. length must not exceed MAX_PAYLOAD, which
   receive_byte checks for incoming packets. */
static word packet_crc(struct packet *p)
{
    word crc = 0xFFFF;
    byte i;

    crc = crc_update(crc, p->command);
    crc = crc_update(crc, p->length);
    for (i = 0; i < p->length; i++)
        crc = crc_update(crc, p->payload[i]);
    return crc;
}

static void send_raw(byte value)
{
    /* Waits for serial_isr to make room in a full ring, so this must not run with interrupts off. */
    while (!ring_put(&tx_ring, value))
        ;
    PIE1 |= 0x10;
}

/* Start and escape bytes go out as two: 0x7E becomes 0x7D 0x5E. A bare 0x7E on the line therefore
   marks the start of a frame. */
static void send_escaped(byte value)
{
    if (value == FRAME_START || value == FRAME_ESCAPE) {
        send_raw(FRAME_ESCAPE);
        send_raw((byte)(value ^ ESCAPE_XOR));
    } else {
        send_raw(value);
    }
}

/* The low byte of the checksum goes first. A ping, command 0x01 with length 0, has the checksum
   0xE960 and is sent as 0x7E 0x01 0x00 0x60 0xE9. */
static void send_packet(struct packet *p)
{
    byte i;
    word crc;

    crc = packet_crc(p);
    p->checksum = crc;
    send_raw(FRAME_START);
    send_escaped(p->command);
    send_escaped(p->length);
    for (i = 0; i < p->length; ++i)
        send_escaped(p->payload[i]);
    send_escaped((byte)(crc & 0xFF));
    send_escaped((byte)(crc >> 8));
}

static void reject(byte reason)
{
    frames_rejected++;
    switch (reason) {
    case 0:
        link_status.bits.overrun = 1;
        break;
    case 1:
        link_status.bits.framing = 1;
        break;
    case 2:
        link_status.bits.checksum = 1;
        break;
    default:
        link_status.bits.too_long = 1;
        break;
    }
    /* The rest of a bad frame is skipped, since WAIT_START discards bytes until the next
       FRAME_START. */
    state = WAIT_START;
}

static void receive_byte(byte value)
{
    /* A start byte begins a new frame in any state, so a frame that was cut short is dropped
       without being counted in frames_rejected. */
    if (value == FRAME_START) {
        state = READ_COMMAND;
        escaped = 0;
        return;
    }
    if (value == FRAME_ESCAPE) {
        escaped = 1;
        return;
    }
    if (escaped) {
        value ^= ESCAPE_XOR;
        escaped = 0;
    }
    switch (state) {
    case WAIT_START:
        break;
    case READ_COMMAND:
        incoming.command = value;
        state = READ_LENGTH;
        break;
    case READ_LENGTH:
        /* Bounds the writes to payload, as READ_PAYLOAD makes no check against the array size
           itself. */
        if (value > MAX_PAYLOAD) {
            reject(3);
            break;
        }
        incoming.length = value;
        payload_index = 0;
        /* An empty payload has to skip READ_PAYLOAD, which stores a byte before it compares the
           index with the length and would run past a length of 0. */
        state = value ? READ_PAYLOAD : READ_CHECK_LOW;
        break;
    case READ_PAYLOAD:
        incoming.payload[payload_index++] = value;
        if (payload_index == incoming.length)
            state = READ_CHECK_LOW;
        break;
    case READ_CHECK_LOW:
        incoming.checksum = value;
        state = READ_CHECK_HIGH;
        break;
    case READ_CHECK_HIGH:
        incoming.checksum |= (word)value << 8;
        if (incoming.checksum != packet_crc(&incoming))
            reject(2);
        else
            state = FRAME_DONE;
        break;
    default:
        reject(1);
        break;
    }
}

static byte cmd_ping(struct packet *request, struct packet *reply)
{
    reply->command = request->command;
    reply->length = 0;
    return 1;
}

static byte cmd_echo(struct packet *request, struct packet *reply)
{
    byte i;

    reply->command = request->command;
    reply->length = request->length;
    for (i = 0; i < request->length; i++)
        reply->payload[i] = request->payload[i];
    return 1;
}

/* The counters go low byte first. The status request is itself part of frames_received, since
   link_poll counts a frame before dispatching it. */
static byte cmd_status(struct packet *request, struct packet *reply)
{
    reply->command = request->command;
    reply->length = 5;
    reply->payload[0] = link_status.all;
    reply->payload[1] = (byte)frames_received;
    reply->payload[2] = (byte)(frames_received >> 8);
    reply->payload[3] = (byte)frames_rejected;
    reply->payload[4] = (byte)(frames_rejected >> 8);
    return 1;
}

static byte cmd_reset(struct packet *request, struct packet *reply)
{
    link_status.all = 0;
    frames_received = frames_rejected = 0;
    reply->command = request->command;
    reply->length = 0;
    return 1;
}

static byte cmd_version(struct packet *request, struct packet *reply)
{
    byte i = 0;

    reply->command = request->command;
    while (banner[i] != '\0' && i < MAX_PAYLOAD) {
        reply->payload[i] = banner[i];
        i++;
    }
    reply->length = i;
    return 1;
}

/* A total of 0 is reported as a failure, so dispatch answers with 0x86 instead of 0x06. The
   largest total, 24 bytes of 255, is 6120 and fits the word. */
static byte cmd_sum(struct packet *request, struct packet *reply)
{
    word total = 0;
    byte i;

    for (i = 0; i < request->length; i++)
        total += request->payload[i];
    reply->command = request->command;
    reply->length = 2;
    reply->payload[0] = (byte)total;
    reply->payload[1] = (byte)(total >> 8);
    return total != 0;
}

static struct command_entry *find_command(byte code)
{
    byte i;
    struct command_entry *entry = commands;

    for (i = 0; i < COMMAND_COUNT; i++, entry++) {
        if (entry->code == code)
            return entry;
    }
    return 0;
}

/* An unknown code or a payload below min_length is answered with command 0xFF and the refused code
   as payload. When a handler returns 0, its reply is still sent, with bit 0x80 set in the command. */
static void dispatch(void)
{
    struct command_entry *entry = find_command(incoming.command);
    byte ok;

    if (entry == 0 || incoming.length < entry->min_length) {
        outgoing.command = 0xFF;
        outgoing.length = 1;
        outgoing.payload[0] = incoming.command;
        send_packet(&outgoing);
        return;
    }
    ok = (*entry->handler)(&incoming, &outgoing);
    if (!ok)
        outgoing.command |= 0x80;
    send_packet(&outgoing);
}

/* The rings are emptied before the receive interrupt is enabled, as serial_isr may store into
   rx_ring from then on. */
void link_init(void)
{
    ring_clear(&rx_ring);
    ring_clear(&tx_ring);
    link_status.all = 0;
    state = WAIT_START;
    RCSTA = 0x90;
    PIE1 |= 0x20;
}

void link_poll(void)
{
    byte value;

    while (ring_get(&rx_ring, &value)) {
        receive_byte(value);
        if (state == FRAME_DONE) {
            frames_received++;
            dispatch();
            /* Without this, the next ordinary byte would reach the default case of receive_byte
               and be rejected as a framing error. */
            state = WAIT_START;
        }
    }
}

rom const char *link_error_text(byte which)
{
    return which < 4 ? error_text[which] : banner;
}

#pragma interrupt serial_isr save = isr_scratch
void serial_isr(void)
{
    byte value;

    if (PIR1 & 0x20) {
        /* Reading RCREG is what clears the receive flag on the PIC18, so the byte is taken even
           when the ring has no room for it. */
        value = RCREG;
        if (!ring_put(&rx_ring, value))
            link_status.bits.overrun = 1;
    }
    /* The transmit flag stays set while TXREG is empty, so the enable bit is tested as well. It is
       cleared once the ring runs dry, or the interrupt would fire without pause; send_raw sets it
       again. */
    if ((PIR1 & 0x10) && (PIE1 & 0x10)) {
        if (ring_get(&tx_ring, &isr_scratch))
            TXREG = isr_scratch;
        else
            PIE1 &= ~0x10;
    }
}
