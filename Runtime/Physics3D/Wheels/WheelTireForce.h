#pragma once

// A tire's friction as a function of slip: a cubic rise to the extremum,
// a smooth step down to the asymptote, then flat; the force is scaled by
// the stiffness. Five floats in this order (stored and read in place).
struct WheelFrictionCurve
{
    float extremumSlip;
    float extremumValue;
    float asymptoteSlip;
    float asymptoteValue;
    float stiffness;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "m_ExtremumSlip");
        transfer.Transfer(extremumValue, "m_ExtremumValue");
        transfer.Transfer(asymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(asymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(stiffness, "m_Stiffness");
    }
};

// The curve's value at a slip magnitude (>= 0).
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The tire force of one wheel, with the vehicle's tire-force signature;
// `data` points at the wheel's forward curve followed by its sideways one.
// The surface friction and the other unused arguments have no effect. A
// non-finite slip or load gives no force.
void WheelTireForce(const void* data, float tireFriction, float longSlip, float latSlip, float camber, float wheelOmega,
                    float wheelRadius, float recipWheelRadius, float restTireLoad, float normalisedTireLoad, float tireLoad,
                    float gravity, float recipGravity, float& wheelTorque, float& longForce, float& latForce, float& alignMoment);
