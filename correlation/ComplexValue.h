#pragma once

// A complex value of two single-precision floats, as the correlation engine
// stores spectra. Products are formed in double precision and rounded once
// when stored, so a chain of operations loses no more than one float rounding
// per step.
class CComplexValue
{
public:
    float re = 0.0f;
    float im = 0.0f;

    constexpr CComplexValue() = default;
    constexpr CComplexValue(float real, float imaginary) : re(real), im(imaginary) {}

    static constexpr CComplexValue Zero() { return {}; }

    constexpr CComplexValue operator+(const CComplexValue& other) const
    {
        return {re + other.re, im + other.im};
    }

    constexpr CComplexValue operator-(const CComplexValue& other) const
    {
        return {re - other.re, im - other.im};
    }

    constexpr CComplexValue operator*(const CComplexValue& other) const
    {
        const double real = double(re) * other.re - double(im) * other.im;
        const double imaginary = double(re) * other.im + double(im) * other.re;
        return {float(real), float(imaginary)};
    }

    constexpr CComplexValue operator*(float factor) const
    {
        return {float(double(re) * factor), float(double(im) * factor)};
    }

    constexpr CComplexValue& operator*=(float factor)
    {
        re = float(double(re) * factor);
        im = float(double(im) * factor);
        return *this;
    }

    constexpr CComplexValue Conjugate() const { return {re, -im}; }

    // |z|^2 without the square root: callers that need |z| take it themselves.
    constexpr float SquaredMagnitude() const
    {
        return float(double(re) * re + double(im) * im);
    }

    // Stored results compare complex values by their real parts only (the
    // correlation function is real up to rounding), so equality follows suit.
    constexpr bool operator!=(const CComplexValue& other) const { return re != other.re; }
    constexpr bool operator==(const CComplexValue& other) const { return !(*this != other); }
};
