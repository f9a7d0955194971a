using OrvixEngine;

// A projectile or instant effect fired by an attack. Flight and hits come
// with the attack rules; the component exists so that attack-effect prefabs
// can carry it and its settings.
public class ShootObject : MonoBehaviour
{
    public int shootMode = 0;
    public float speed = 5f;
    public float beamDuration = 0.5f;
    public float maxShootAngle = 30f;
    public float arcFullRange = 0.5f;
    public float hitThreshold = 0.15f;
    public float instantDelay = 0.25f;
    public bool collectLineRenderers = true;
    public float missileSwerveAngle = 20f;
    public float speedFactor = 1f;
    public GameObject shootEffect;
    public GameObject hitEffect;
}
