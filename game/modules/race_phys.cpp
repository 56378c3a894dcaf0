// The car's performance model; see race_phys.h.
#include "modules/race_phys.h"

#include <cmath>
#include <cstring>

#include "host/mem.h"
#include "host/modules.h"

namespace {

// Table words, the index arithmetic wrapping inside the data segment like the
// program's own: a grade out of its table's range reads neighbouring data,
// never memory outside the image.
int16_t table_word(uint16_t base, int row, int row_bytes, int col) {
    return dg_rsw(uint16_t(base + row * row_bytes + col * 2));
}

// DIFFERS: the coefficients are data; a zero divisor among them (or a gear
// product of zero that the zero test let through) ends with the run time's
// division error instead of carrying an infinity into the record.
double checked_div(double a, double b) {
    if (b == 0.0) div_error();
    return a / b;
}

}  // namespace

double perf_coef(uint16_t off) {
    uint8_t b[8];
    for (int i = 0; i < 8; i++) b[i] = dg_rb(uint16_t(off + i));
    double d;
    memcpy(&d, b, sizeof d);  // the image's doubles are little-endian IEEE, like ours
    return d;
}

int16_t perf_store(double v) {
    // DIFFERS: NaN and infinities store 0, as out-of-range values do, instead
    // of whatever the run time's conversion made of them.
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0) return 0;
    return int16_t(uint16_t(uint32_t(int32_t(t))));
}

int16_t part_grade(uint16_t part) {
    int16_t cat = dg_rsw(uint16_t(part + PART_CATALOGUE));
    return int16_t(int8_t(dg_rb(uint16_t(PART_GRADE_BASE + 8 * cat))));
}

void car_view_of(uint16_t car, car_view* view) {
    view->model = dg_rsw(uint16_t(car + CAR_MODEL));
    view->flags = dg_rsw(uint16_t(car + CAR_FLAGS));
    view->tune = int8_t(dg_rb(uint16_t(car + CAR_TUNE)));
    uint16_t engine = dg_rw(uint16_t(car + CAR_ENGINE));
    view->engine_wear = dg_rsw(uint16_t(engine + PART_WEAR));
    view->engine_grade = part_grade(engine);
    view->intake_grade = part_grade(dg_rw(uint16_t(car + CAR_INTAKE)));
    view->carb_grade = part_grade(dg_rw(uint16_t(car + CAR_CARB1)));
    view->trans_grade = part_grade(dg_rw(uint16_t(car + CAR_TRANS)));
    view->tire_grade = part_grade(dg_rw(uint16_t(car + CAR_TYRES)));
}

void car_view_stock(int16_t model, car_view* view) {
    uint16_t config = dg_rw(uint16_t(MODEL_TABLE + MODEL_RECORD * model + 2));
    int s = (config >> 1) & 7, y = (config >> 4) & 3, x = (config >> 6) & 3;
    int e = (config >> 8) & 7, i = (config >> 11) & 7, c = (config >> 14) & 3;
    auto grade = [](int cat) { return int16_t(int8_t(dg_rb(uint16_t(PART_GRADE_BASE + 8 * cat)))); };
    view->model = model;
    view->flags = 0;
    view->tune = 0;
    view->engine_wear = dg_rsw(STOCK_PART_WEAR);
    view->engine_grade = grade(3 * e + s);
    view->intake_grade = grade(25 + 3 * i + s);
    view->carb_grade = grade(22 + c);
    view->trans_grade = grade(9 + 3 * x + s + (x == 3 ? 1 : 0));
    view->tire_grade = grade(40 + y);
}

perf_result perf(const car_view& v) {
    uint16_t mods = uint16_t(MODEL_MOD_TABLE + MODEL_RECORD * v.model);
    uint16_t flags = uint16_t(v.flags);
    // A model that cannot take a modification is credited with it.
    int b1 = (flags & 0x2000) || dg_rw(uint16_t(mods + 2)) == 0;
    int b2 = (flags & 0x4000) || dg_rw(uint16_t(mods + 6)) == 0;
    int b3 = (flags & 0x8000) || dg_rw(uint16_t(mods + 8)) == 0;
    int cls = dg_rb(uint16_t(MODEL_TABLE + MODEL_RECORD * v.model));

    double scale_div = perf_coef(PERF_SCALE_DIV), part_mul = perf_coef(PERF_PART_MUL);
    double tune_base = perf_coef(PERF_TUNE_BASE), tune_mul = perf_coef(PERF_TUNE_MUL);
    double k = std::fabs(checked_div(double(v.tune), perf_coef(PERF_TUNE_DIV)));

    double sum = (tune_base - k) * tune_mul;
    sum += checked_div(table_word(TRANS_POWER_TABLE, v.trans_grade, 2, 0) * part_mul, scale_div);
    sum += checked_div(table_word(ENGINE_POWER_TABLE, v.engine_grade, 2, 0) *
                           perf_coef(PERF_ENGINE_MUL), scale_div);
    sum += checked_div(table_word(INTAKE_POWER_TABLE, v.carb_grade, 10, v.intake_grade) * part_mul,
                       scale_div);
    sum += checked_div(table_word(CLASS_POWER_TABLE, cls, 2, 0) * perf_coef(PERF_CLASS_MUL),
                       perf_coef(PERF_CLASS_DIV));
    sum += b2 * perf_coef(PERF_MOD2_BONUS);
    sum += b3 * perf_coef(PERF_MOD3_BONUS);
    sum += b1 * perf_coef(PERF_MOD1_BONUS);

    double t = v.trans_grade != 0 ? tune_base : perf_coef(PERF_AUTO_FACTOR);
    double wear_scale = perf_coef(PERF_WEAR_SCALE);
    perf_result r;
    r.figure = checked_div(wear_scale - v.engine_wear, wear_scale) * sum * t * perf_coef(PERF_GAIN) +
               perf_coef(PERF_OFFSET);
    double cap = perf_coef(PERF_CAP);
    r.capped = r.figure * cap;
    if (r.capped > cap) r.capped = cap;
    return r;
}

double car_setup_view(const car_view& v, uint16_t rec) {
    perf_result pr = perf(v);
    double L = pr.figure, P = pr.capped;
    int eg = v.engine_grade, tg = v.trans_grade;
    auto put = [rec](uint16_t field, int16_t value) { dg_ww(uint16_t(rec + field), uint16_t(value)); };
    auto band = [&](int g, int b, int16_t lo, int16_t hi, int16_t rise, int16_t fall) {
        put(rc_band_word(g, b, 0), lo);
        put(rc_band_word(g, b, 1), hi);
        put(rc_band_word(g, b, 2), rise);
        put(rc_band_word(g, b, 3), fall);
    };

    double scale_div = perf_coef(PERF_SCALE_DIV), ratio_zero = perf_coef(PERF_RATIO_ZERO);
    double speed_num = perf_coef(PERF_SPEED_NUM), tune_mul = perf_coef(PERF_TUNE_MUL);
    for (int g = 0; g < 5; g++) {
        double q = checked_div(table_word(GEAR_SPEED_TABLE, tg, 10, g) * P, scale_div);
        if (q == ratio_zero) q = tune_mul;
        put(uint16_t(RC_GEAR_FACTOR + 2 * g), perf_store(checked_div(speed_num, q)));
    }

    int16_t lo = table_word(ENGINE_BAND_TABLE, eg, 4, 0);
    int16_t hi = table_word(ENGINE_BAND_TABLE, eg, 4, 1);
    int16_t r = perf_store(L * table_word(ENGINE_RATE_TABLE, eg, 10, 0));
    band(0, 0, 0, lo, r, r);
    band(0, 1, lo, hi, r, r);
    band(0, 2, hi, RPM_LIMIT, r, r);
    for (int g = 1; g < 5; g++) {
        int16_t H = perf_store(L * table_word(ENGINE_RATE_TABLE, eg, 10, g));
        int16_t f = int16_t(H / (5 - g));  // a quarter of H in first gear ... all of it in fourth
        int16_t R = int16_t(H / 5);
        if (g == 1) R = int16_t(R * (v.tire_grade == 2 ? 3 : 2));
        band(g, 0, 0, lo, R, f);
        band(g, 1, lo, hi, H, f);
        band(g, 2, hi, RPM_LIMIT, int16_t(H / 10), f);
    }

    put(RC_AUTOMATIC, tg == 0);
    // The record may have held an automatic before: a manual's position is 0.
    put(RC_AUTO_MODE, tg == 0);
    if (tg == 0) {
        put(RC_AUTO_UPSHIFT_RPM, hi);
        put(RC_AUTO_A, -1);
        put(RC_AUTO_B, -1);
    }
    put(RC_AUTO_SPLIT, table_word(AUTO_SPLIT_TABLE, eg, 2, 0));
    put(RC_TOP_GEAR, table_word(TOP_GEAR_TABLE, tg, 2, 0));
    put(RC_GEAR_CHANGED, 1);
    return P;
}

double car_setup(uint16_t car, uint16_t record) {
    car_view v;
    car_view_of(car, &v);
    return car_setup_view(v, record);
}

int16_t car_max_speed(int16_t which) {
    car_view v;
    if (which < 0)
        car_view_of(dg_rw(GARAGE_CAR), &v);
    else
        car_view_stock(which, &v);
    return perf_store(perf(v).capped);
}

int16_t tire_grip(int16_t tire_grade, int16_t tire_wear) {
    // DIFFERS: a wear outside 0..10000 (from a saved game) picks the nearest
    // end of the table rather than a word beyond its row.
    int w = tire_wear / 2000;
    if (w > 4) w = 4;
    if (w < 0) w = 0;
    return table_word(TIRE_GRIP_TABLE, tire_grade, 10, w);
}
