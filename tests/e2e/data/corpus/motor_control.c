/* Closed-loop control of two motors: fixed-point and floating-point PID
   controllers, a ramp generator, calibration tables in program memory,
   a fault log and the timer interrupts. */

#define MOTOR_COUNT 2
#define LOG_SIZE 8
#define RAMP_STEPS 16
#define PWM_MAX 1023
#define KP_SHIFT 8

typedef unsigned char uint8;
typedef signed char int8;
typedef unsigned int uint16;
typedef int int16;
typedef long int32;
typedef unsigned long uint32;

volatile near uint8 TMR0L;
volatile near uint8 TMR0H;
volatile near uint8 INTCON;
volatile near uint8 PORTB;
volatile far uint8 CCPR1L;
volatile far uint8 CCPR2L;
volatile far uint8 ADRESH;
volatile far uint8 ADRESL;

enum motor_mode { MODE_OFF, MODE_RAMP, MODE_HOLD, MODE_FAULT };
/* FAULT_NONE must stay 0, since motor_faults_since takes a zeroed log entry for an empty one. */
enum fault_code { FAULT_NONE = 0, FAULT_OVERCURRENT = 0x10, FAULT_STALL, FAULT_SENSOR = 0x20 };

struct pid_gains {
    int16 kp;
    int16 ki;
    int16 kd;
    int16 limit;
};

struct pid_state {
    int32 integral;
    int16 last_error;
    int16 output;
};

struct motor_flags {
    unsigned enabled : 1;
    unsigned reverse : 1;
    unsigned at_target : 1;
    unsigned fault : 1;
    unsigned mode : 2;
    unsigned spare : 2;
};

struct motor {
    struct motor_flags flags;
    struct pid_gains gains;
    struct pid_state pid;
    int16 target;
    int16 position;
    uint16 current;
    uint8 ramp_index;
};

struct fault_entry {
    uint32 time;
    uint8 motor;
    uint8 code;
};

union word_bytes {
    uint16 word;
    uint8 bytes[2];
};

static struct motor motors[MOTOR_COUNT] = {
    { { 1, 0, 0, 0, MODE_OFF, 0 }, { 120, 4, 30, 900 }, { 0, 0, 0 }, 0, 0, 0, 0 },
    { { 1, 1, 0, 0, MODE_OFF, 0 }, { 100, 3, 25, 800 } }
};

static struct fault_entry fault_log[LOG_SIZE];
static uint8 log_next;
static uint32 ticks;
static float speed_scale = 1.25;
static float filtered_speed[MOTOR_COUNT];

/* Entry i is 12 * i * i, so the distance between entries grows evenly: 12, 36, 60 and so on up to
   2700. */
far rom const int16 ramp_profile[RAMP_STEPS] = {
    0, 12, 48, 108, 192, 300, 432, 588,
    768, 972, 1200, 1452, 1728, 2028, 2352, 2700
};

rom const uint16 current_limit[MOTOR_COUNT][3] = {
    { 200, 400, 600 },
    { 180, 360, 540 }
};

rom const char *rom const mode_names[] = { "off", "ramp", "hold", "fault" };
rom const char unknown_mode[] = "?";

static int16 clamp(int32 value, int16 limit)
{
    if (value > limit)
        return limit;
    if (value < -limit)
        return -limit;
    return (int16)value;
}

/* The gains carry 8 fraction bits, which the shift by KP_SHIFT removes from the sum. With the
   gains of motor 0, a zeroed state and an error of 100, p is 12000, the integral 400 and d 3000;
   15400 >> 8 gives 60, well inside the limit of 900. */
static int16 pid_step(struct pid_gains *gains, struct pid_state *state, int16 error)
{
    int32 p;
    int32 d;
    int32 sum;

    /* The cast makes the product 32 bits wide: 120 * 2700 is 324000, too much for the 16-bit int. */
    p = (int32)gains->kp * error;
    state->integral += (int32)gains->ki * error;
    /* Keeps a lasting error from winding up the integral; at the bound of one million it adds
       about 3906 to the output before clamping. */
    if (state->integral > 1000000L)
        state->integral = 1000000L;
    else if (state->integral < -1000000L)
        state->integral = -1000000L;
    d = (int32)gains->kd * (error - state->last_error);
    state->last_error = error;
    sum = (p + state->integral + d) >> KP_SHIFT;
    state->output = clamp(sum, gains->limit);
    return state->output;
}

static float low_pass(float previous, float sample)
{
    return previous + (sample - previous) * 0.125;
}

static void log_fault(uint8 which, enum fault_code code)
{
    struct fault_entry *entry = &fault_log[log_next];

    entry->time = ticks;
    entry->motor = which;
    entry->code = (uint8)code;
    log_next = (uint8)((log_next + 1) % LOG_SIZE);
}

static uint16 read_adc(void)
{
    union word_bytes value;

    value.bytes[0] = ADRESL;
    value.bytes[1] = ADRESH;
    return value.word & 0x03FF;
}

static void set_pwm(uint8 which, int16 duty)
{
    uint16 magnitude;

    if (duty < 0) {
        magnitude = (uint16)-duty;
        motors[which].flags.reverse = 1;
    } else {
        magnitude = (uint16)duty;
        motors[which].flags.reverse = 0;
    }
    if (magnitude > PWM_MAX)
        magnitude = PWM_MAX;
    /* Drops two bits so that a duty of up to 1023 fits the 8-bit register: 900 becomes 225. */
    if (which == 0)
        CCPR1L = (uint8)(magnitude >> 2);
    else
        CCPR2L = (uint8)(magnitude >> 2);
}

static void check_current(uint8 which)
{
    struct motor *m = &motors[which];
    /* A ramping motor gets the higher limit: motor 0 may draw 600 in MODE_RAMP and 400 in the
       other modes. */
    uint8 band = m->flags.mode == MODE_RAMP ? 2 : 1;

    if (m->current > current_limit[which][band]) {
        m->flags.fault = 1;
        m->flags.mode = MODE_FAULT;
        log_fault(which, FAULT_OVERCURRENT);
    }
}

static void ramp(struct motor *m)
{
    int16 step;

    /* The call after the last profile entry switches to MODE_HOLD and leaves target alone, so a
       ramp takes sixteen steps and ends on the seventeenth call. */
    if (m->ramp_index >= RAMP_STEPS) {
        m->flags.mode = MODE_HOLD;
        return;
    }
    step = ramp_profile[m->ramp_index++];
    m->target = m->target < 0 ? -step : step;
}

static void control(uint8 which)
{
    struct motor *m = motors + which;
    int16 error;
    int16 output;

    switch (m->flags.mode) {
    /* Returns before the low-pass filter, so filtered_speed keeps its last value while a motor is
       off. */
    case MODE_OFF:
        set_pwm(which, 0);
        return;
    case MODE_RAMP:
        ramp(m);
        /* fall through */
    case MODE_HOLD:
        error = m->target - m->position;
        output = pid_step(&m->gains, &m->pid, error);
        m->flags.at_target = error > -4 && error < 4;
        set_pwm(which, output);
        break;
    case MODE_FAULT:
    default:
        set_pwm(which, 0);
        m->flags.enabled = 0;
        break;
    }
    filtered_speed[which] = low_pass(filtered_speed[which], (float)m->pid.output * speed_scale);
}

void motor_start(uint8 which, int16 target)
{
    struct motor *m;

    if (which >= MOTOR_COUNT)
        return;
    m = &motors[which];
    if (m->flags.fault)
        return;
    m->target = target;
    m->ramp_index = 0;
    m->pid.integral = 0;
    m->pid.last_error = 0;
    /* Set after the target and the controller state, because timer_isr can run control between
       these lines and would ramp a stopped motor from old values. */
    m->flags.mode = MODE_RAMP;
    m->flags.at_target = 0;
}

/* The duty drops to 0 when control next runs for the motor, not here. The fault flag is left
   alone, so motor_start still refuses a motor that has one. */
void motor_stop(uint8 which)
{
    if (which < MOTOR_COUNT)
        motors[which].flags.mode = MODE_OFF;
}

uint8 motor_clear_faults(void)
{
    uint8 cleared = 0;
    uint8 i;

    for (i = 0; i < MOTOR_COUNT; i++) {
        if (motors[i].flags.fault) {
            motors[i].flags.fault = 0;
            motors[i].flags.mode = MODE_OFF;
            cleared++;
        }
    }
    return cleared;
}

rom const char *motor_mode_name(uint8 which)
{
    uint8 mode;

    if (which >= MOTOR_COUNT)
        return unknown_mode;
    mode = motors[which].flags.mode;
    return mode < 4 ? mode_names[mode] : unknown_mode;
}

int32 motor_average_position(void)
{
    int32 total = 0;
    uint8 i = 0;

    do {
        total += motors[i].position;
        i++;
    } while (i < MOTOR_COUNT);
    return total / MOTOR_COUNT;
}

/* Entries come in array order, which stops being time order once log_fault has wrapped from index
   7 to 0. When room runs out, the remaining matches are left out. */
uint8 motor_faults_since(uint32 since, struct fault_entry *copy, uint8 room)
{
    uint8 found = 0;
    uint8 i;

    for (i = 0; i < LOG_SIZE && found < room; i++) {
        if (fault_log[i].code != FAULT_NONE && fault_log[i].time >= since)
            copy[found++] = fault_log[i];
    }
    return found;
}

/* Uses gains and state of its own, so the controllers of the motors are untouched. Before the
   shift the four sums are 110, 65, -40 and 10; an arithmetic shift turns -40 into -1 and the
   others into 0, so result is -1 and the test passes. */
void motor_self_test(void)
{
    struct pid_gains test_gains = { 10, 1, 0, 100 };
    struct pid_state test_state = { 0 };
    int16 samples[4] = { 10, 5, -5 };
    int16 result = 0;
    uint8 i;

    for (i = 0; i < 4; i++)
        result += pid_step(&test_gains, &test_state, samples[i]);
    if (result == 0)
        goto failed;
    PORTB |= 0x01;
    return;
failed:
    PORTB &= ~0x01;
    log_fault(0, FAULT_SENSOR);
}

#pragma interrupt timer_isr
void timer_isr(void)
{
    uint8 i;

    /* In 16-bit mode the PIC18 buffers TMR0H and loads it with the write of TMR0L, so the high
       byte has to go first. */
    TMR0H = 0xF0;
    TMR0L = 0x60;
    ticks++;
    for (i = 0; i < MOTOR_COUNT; i++) {
        if (!motors[i].flags.enabled)
            continue;
        control(i);
    }
    /* Clears the Timer0 flag; left set, it would raise the interrupt again on return. */
    INTCON &= ~0x04;
}

#pragma interruptlow sample_isr
void sample_isr(void)
{
    static uint8 channel;

    motors[channel].current = read_adc();
    check_current(channel);
    /* Alternates between 0 and 1, which fits exactly two motors. */
    channel ^= 1;
}
